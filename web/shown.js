// Bytes from outside drawn as text: a control character that comes from a line typed, pasted,
// linked or replayed, or from the game's reply that repeats it, reaches the terminal in caret
// notation (ESC as ^[, DEL as ^?, the C1 control U+009B as M-^[), as a terminal's echo and
// `cat -v` show them, and is never taken as the terminal's own controls. The game itself prints
// no control characters but the line feed and the tab of its help, so those two alone go through
// in what it prints; the page's own drawing of the line is written apart and is not touched.
'use strict';

const StarvelingShown = (function () {
  const IN_OUTPUT = /[\x00-\x08\x0b-\x1f\x7f-\x9f]/g;
  const IN_LINE = /[\x00-\x1f\x7f-\x9f]/g;

  function caret(ch) {
    const code = ch.charCodeAt(0);
    if (code === 0x7f) return '^?';
    if (code >= 0x80) return 'M-^' + String.fromCharCode(code - 0x80 + 0x40);
    return '^' + String.fromCharCode(code + 0x40);
  }

  // What the game printed, as the terminal is to draw it.
  function output(text) {
    IN_OUTPUT.lastIndex = 0;
    return IN_OUTPUT.test(text) ? text.replace(IN_OUTPUT, caret) : text;
  }

  // A line of input, every control in it drawn.
  function line(text) {
    IN_LINE.lastIndex = 0;
    return IN_LINE.test(text) ? text.replace(IN_LINE, caret) : text;
  }

  // The columns a character of input takes as drawn: its caret form's for a control, else -1
  // (then the terminal's own width holds).
  function controlWidth(ch) {
    const code = ch.charCodeAt(0);
    if (ch.length !== 1 || code > 0x9f || (code >= 0x20 && code < 0x7f)) return -1;
    return code >= 0x80 ? 4 : 2;
  }

  return { output, line, controlWidth };
}());

if (typeof module !== 'undefined') module.exports = StarvelingShown;
