'use strict';
// What the browser tests share: their command-line options, and Chromium through npm
// playwright-core, skipped (exit 77) where either is not installed, except in CI.

const fs = require('fs');

const SKIP = 77;

// The value after `name` on the command line, or `def`.
function arg(name, def) {
    const args = process.argv.slice(2);
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : def;
}

function flag(name) {
    return process.argv.slice(2).includes(name);
}

function skipOrFail(message) {
    if (process.env.CI === 'true') {
        console.error('FAIL: ' + message);
        process.exit(1);
    }
    console.log('SKIP: ' + message + ' (run scripts/setup)');
    process.exit(SKIP);
}

// { chromium, chromiumPath }: Playwright's Chromium driver and Debian's browser.
function loadChromium() {
    const chromiumPath = process.env.MORVANE_CHROMIUM || '/usr/bin/chromium';
    let chromium;
    try {
        ({ chromium } = require('playwright-core'));
    } catch (e) {
        skipOrFail('npm package playwright-core is not installed');
    }
    if (!fs.existsSync(chromiumPath)) skipOrFail(chromiumPath + ' is not installed');
    return { chromium, chromiumPath };
}

// Options every test's browser starts with (Playwright adds a fresh --user-data-dir).
const BROWSER_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];

// Prints the closing line of a test that collected `problems` and exits with its result.
function report(problems) {
    if (problems.length) console.error(problems.join('\n'));
    console.log(problems.length ? '0 passed, 1 failed' : '1 passed, 0 failed');
    process.exit(problems.length ? 1 : 0);
}

module.exports = { arg, flag, skipOrFail, loadChromium, report, BROWSER_ARGS };
