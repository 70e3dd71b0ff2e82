// The game as the page plays it: a line in as UTF-8 bytes, the game's bytes out. It only
// translates between JavaScript's strings and the glue's buffers; the game is all in the glue.
'use strict';

const StarvelingSession = (function () {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function wrap(module) {
    // The line's bytes into the glue's line buffer; returns their count, or -1 when the memory
    // for them cannot be had. Most lines are ASCII and go a character at a time, which makes no
    // garbage; the others are encoded, in room for three bytes a character.
    function put(text) {
      const at = module._web_line_buffer(text.length);
      if (at === 0) return -1;
      const heap = module.HEAPU8;
      for (let i = 0; i < text.length; i++) {
        const code = text.charCodeAt(i);
        if (code >= 0x80) return encode(text);
        heap[at + i] = code;
      }
      return text.length;
    }
    function encode(text) {
      const room = text.length * 3;
      const at = module._web_line_buffer(room);
      if (at === 0) return -1;
      return encoder.encodeInto(text, module.HEAPU8.subarray(at, at + room)).written;
    }
    function output() {
      const at = module._web_result();
      return module.HEAPU8.slice(at, at + module._web_result_size());
    }
    // The same bytes in the game's own memory, not copied: they hold until the next call.
    function outputView() {
      const at = module._web_result();
      return module.HEAPU8.subarray(at, at + module._web_result_size());
    }
    return {
      // Each of these leaves what the game printed to be taken by output().
      newGame() { module._web_new_game(); },
      // A line the memory cannot hold ends the input, as it does at the console.
      play(text) {
        const size = put(text);
        if (size < 0) module._web_end_input();
        else module._web_play_line(size);
      },
      // A line entered, as the editor's Enter does it: into the history, then played, the line
      // written into the game's memory once for both.
      enter(text) {
        const size = put(text);
        if (size < 0) return module._web_end_input();
        module._web_remember_line(size);
        module._web_play_line(size);
      },
      endInput() { module._web_end_input(); },
      output,
      outputView,
      outputSize() { return module._web_result_size(); },
      over() { return module._web_over() !== 0; },
      // Tab on the line with the cursor before character `cursor` of `chars` (one string a
      // character): the text to insert there, the listing to show below the line, the bell.
      // A line the memory cannot hold gets the bell alone.
      tab(chars, cursor, columns) {
        let at = 0;
        for (const ch of chars.slice(0, cursor)) {
          const code = ch.codePointAt(0);
          at += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        }
        const size = put(chars.join(''));
        if (size < 0) return { insert: '', listing: '', bell: true };
        const bell = module._web_tab(size, at, columns) !== 0;
        const text = decoder.decode(output());
        const end = text.indexOf('\n');
        return { insert: text.slice(0, end), listing: text.slice(end + 1), bell };
      },
      forgetTab() { module._web_forget_tab(); },
      // This game's lines typed before, oldest first.
      remember(text) {
        const size = put(text);
        if (size >= 0) module._web_remember_line(size);
      },
      // The game's own CRC-32 of these bytes; null when the memory for them cannot be had.
      checksum(bytes) {
        const at = module._web_line_buffer(bytes.length);
        if (at === 0) return null;
        module.HEAPU8.set(bytes, at);
        return module._web_checksum(bytes.length) >>> 0;
      },
      // The game as it stands copied aside, to go back to: checkpoints are numbered from 0 in
      // the order kept. Each returns false when the memory for the copy cannot be had.
      keepCheckpoint() { return module._web_keep_checkpoint() === 0; },
      restoreCheckpoint(index) { return module._web_restore_checkpoint(index) === 0; },
      forgetCheckpoints() { module._web_forget_checkpoints(); },
      historyCount() { return module._web_history_count(); },
      historyLine(index) {
        module._web_history_line(index);
        return decoder.decode(output());
      },
    };
  }

  return { wrap };
}());
