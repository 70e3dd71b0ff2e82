// Long work shown over the terminal: what is being done, how far it is, and Stop. Work that ends
// within a moment shows nothing; work that goes on shows itself once it has run this long.
'use strict';

const StarvelingProgress = (function () {
  const SHOWN_AFTER_MS = 400;

  function create(over) {
    const box = document.createElement('div');
    box.className = 'work-progress';
    box.hidden = true;
    box.setAttribute('role', 'group');
    const label = document.createElement('span');
    label.id = 'work-progress-label';
    const bar = document.createElement('progress');
    bar.max = 1;
    bar.setAttribute('aria-labelledby', label.id);
    const stop = document.createElement('button');
    stop.type = 'button';
    stop.id = 'stop-work';
    stop.textContent = 'Stop';
    box.append(label, bar, stop);
    over.append(box);

    let startedAt = 0;
    let onStop = null;
    let what = '';
    stop.addEventListener('click', () => { if (onStop) onStop(); });

    return {
      // Work begins: `name` says what it is, `stopped` is called when Stop is pressed.
      start(name, stopped) {
        what = name;
        onStop = stopped;
        startedAt = performance.now();
        bar.value = 0;
      },
      // How far it is, from 0 to 1.
      update(fraction) {
        if (!onStop) return;
        bar.value = fraction;
        label.textContent = `${what}: ${Math.floor(fraction * 100)}%`;
        if (box.hidden && performance.now() - startedAt >= SHOWN_AFTER_MS) {
          box.hidden = false;
          stop.focus();
        }
      },
      end() {
        const hadFocus = box.contains(document.activeElement);
        onStop = null;
        box.hidden = true;
        return hadFocus;
      },
    };
  }

  return { create };
}());
