// The page on a phone: a swipe on the terminal scrolls its output, which this version of the
// terminal leaves to its scrollbar alone, and the page keeps to the part of the window that the
// phone's keyboard leaves visible, where a browser lays the page out behind the keyboard.
'use strict';

const StarvelingTouch = (function () {
  // A flick goes on after the finger leaves, slowing by this much a millisecond, until it is
  // slower than the last figure, in pixels a millisecond.
  // A flick starts no faster than the fastest a finger goes.
  const FLING_FRICTION = 0.002;
  const FLING_STOP = 0.05;
  const FLING_FASTEST = 4;
  // A finger that moved less than this was a tap, which gives the terminal the focus.
  const TAP_SLOP = 8;

  // Swipes on `element` scroll the terminal by whole rows, as far as the finger went.
  function scrolling(term, element) {
    let touch = null;   // the finger: where it was last, when, and how fast it went
    let carried = 0;    // pixels moved that do not make a whole row yet
    let fling = 0;

    function rowHeight() {
      const screen = element.querySelector('.xterm-screen');
      return screen ? screen.getBoundingClientRect().height / term.rows : 0;
    }
    function scrollBy(pixels) {
      const height = rowHeight();
      if (!(height > 0)) return;
      carried += pixels;
      const rows = Math.trunc(carried / height);
      if (rows === 0) return;
      carried -= rows * height;
      term.scrollLines(rows);
    }
    function stopFling() {
      cancelAnimationFrame(fling);
      fling = 0;
    }
    function startFling(speed) {
      let last = performance.now();
      const step = (now) => {
        const elapsed = now - last;
        last = now;
        scrollBy(speed * elapsed);
        const slower = Math.max(0, Math.abs(speed) - FLING_FRICTION * elapsed);
        speed = Math.sign(speed) * slower;
        fling = slower > FLING_STOP ? requestAnimationFrame(step) : 0;
      };
      fling = requestAnimationFrame(step);
    }

    element.addEventListener('touchstart', (event) => {
      stopFling();
      if (event.touches.length !== 1) {
        touch = null;
        return;
      }
      const y = event.touches[0].clientY;
      touch = { startY: y, y, time: event.timeStamp, speed: 0, swiping: false };
      carried = 0;
    }, { passive: true });

    // Not passive: the page itself must not move under the finger while the output does.
    element.addEventListener('touchmove', (event) => {
      if (!touch || event.touches.length !== 1) return;
      const y = event.touches[0].clientY;
      if (!touch.swiping && Math.abs(y - touch.startY) < TAP_SLOP) return;
      touch.swiping = true;
      event.preventDefault();
      // The finger going up brings the later rows into view, as a page under it would move.
      const moved = touch.y - y;
      const elapsed = Math.max(1, event.timeStamp - touch.time);
      touch.speed = Math.max(-FLING_FASTEST, Math.min(FLING_FASTEST, moved / elapsed));
      touch.y = y;
      touch.time = event.timeStamp;
      scrollBy(moved);
    }, { passive: false });

    element.addEventListener('touchend', (event) => {
      if (!touch) return;
      const { swiping, speed, time } = touch;
      touch = null;
      // A swipe is no tap: the terminal keeps or lacks the focus as it did, and no keyboard
      // comes up for it.
      if (swiping) {
        if (event.cancelable) event.preventDefault();
        if (event.timeStamp - time < 100 && Math.abs(speed) > FLING_STOP) startFling(speed);
      }
    });
    element.addEventListener('touchcancel', () => { touch = null; });
  }

  // Where the phone's keyboard covers part of the window and the browser does not resize the
  // page for it, the page takes the height left visible; the page also says when that height is
  // short, as in landscape with the keyboard open, so that the controls close up around the
  // terminal.
  const SHORT_HEIGHT = 320;
  function fitting(onChange) {
    const root = document.documentElement;
    const view = window.visualViewport;
    function update() {
      // A pinch zoom makes the visual viewport smaller too; that is no keyboard.
      const unzoomed = view && Math.abs(view.scale - 1) < 0.01;
      const height = unzoomed ? view.height : window.innerHeight;
      const covered = unzoomed && height < window.innerHeight - 1;
      if (covered) root.style.setProperty('--visible-height', `${height}px`);
      else root.style.removeProperty('--visible-height');
      root.classList.toggle('short', height < SHORT_HEIGHT);
      // The browser scrolls the page to show the focused field; the page keeps to the top.
      if (covered && window.scrollY !== 0) window.scrollTo(0, 0);
      onChange();
    }
    if (view) {
      view.addEventListener('resize', update);
      view.addEventListener('scroll', update);
    }
    window.addEventListener('resize', update);
    update();
  }

  return { scrolling, fitting };
}());
