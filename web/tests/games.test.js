// Every recorded game typed into the page a line at a time: what the page saves is what the
// console program prints through a pipe for the same lines, and the lines are those played.
'use strict';

const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, download, typeLine, isOver, gameFile, scriptLines, recordedGames,
  waitForLastRow,
} = require('./browser.js');

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

for (const name of recordedGames()) {
  test(`${name}: the saved transcript is its recording, the saved commands the lines played`,
    async () => {
      const game = await openGame(session);
      const { page } = game;
      const lines = scriptLines(gameFile(`${name}.in`));
      // Every line is typed, also after the game has ended; only those before reach it.
      const played = [];
      for (const text of lines) {
        if (!(await isOver(page))) played.push(text);
        await typeLine(page, text);
      }
      // A game that the console ends at the end of its input ends here by Ctrl-D on an
      // empty line, as at the terminal.
      if (!(await isOver(page))) {
        await page.keyboard.press('Control+D');
        assert.ok(await isOver(page), 'Ctrl-D on an empty line ends the game');
      }
      const recording = gameFile(`${name}.out`);
      const lastLine = recording.toString('utf8').trimEnd().split('\n').pop();
      await waitForLastRow(page, lastLine);

      const transcript = await download(page, '#save-transcript');
      assert.equal(transcript.name, 'starveling-transcript.txt');
      assert.equal(transcript.body.toString('latin1'), recording.toString('latin1'));
      const commands = await download(page, '#save-commands');
      assert.equal(commands.name, 'starveling-commands.txt');
      assert.equal(commands.body.toString('utf8'), played.map((text) => text + '\n').join(''));
      await game.close();
    });
}
