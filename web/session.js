// The game as the page plays it: a line in as UTF-8 bytes, the game's bytes out. It only
// translates between JavaScript's strings and the glue's buffers; the game is all in the glue.
'use strict';

const StarvelingSession = (function () {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function wrap(module) {
    // The line's bytes into the glue's line buffer; returns their count. Most lines are ASCII
    // and go a character at a time, which makes no garbage; the others are encoded.
    function put(text) {
      const room = text.length * 3;
      const at = module._web_line_buffer(room);
      const heap = module.HEAPU8;
      for (let i = 0; i < text.length; i++) {
        const code = text.charCodeAt(i);
        if (code >= 0x80) return encoder.encodeInto(text, heap.subarray(at, at + room)).written;
        heap[at + i] = code;
      }
      return text.length;
    }
    function output() {
      const at = module._web_result();
      return module.HEAPU8.slice(at, at + module._web_result_size());
    }
    return {
      // Each of these leaves what the game printed to be taken by output().
      newGame() { module._web_new_game(); },
      play(text) { module._web_play_line(put(text)); },
      endInput() { module._web_end_input(); },
      output,
      outputSize() { return module._web_result_size(); },
      over() { return module._web_over() !== 0; },
      // Tab on the line with the cursor before character `cursor` of `chars` (one string a
      // character): the text to insert there, the listing to show below the line, the bell.
      tab(chars, cursor, columns) {
        let at = 0;
        for (const ch of chars.slice(0, cursor)) {
          const code = ch.codePointAt(0);
          at += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        }
        const bell = module._web_tab(put(chars.join('')), at, columns) !== 0;
        const text = decoder.decode(output());
        const end = text.indexOf('\n');
        return { insert: text.slice(0, end), listing: text.slice(end + 1), bell };
      },
      forgetTab() { module._web_forget_tab(); },
      // This game's lines typed before, oldest first.
      remember(text) { module._web_remember_line(put(text)); },
      historyCount() { return module._web_history_count(); },
      historyLine(index) {
        module._web_history_line(index);
        return decoder.decode(output());
      },
    };
  }

  return { wrap };
}());
