#!/usr/bin/env node
'use strict';
// Opens every seed result page in headless Chromium the way the client shows it: from
// a cache folder laid out from the template's resource index (D/wap/TYPE/FILENAME),
// at an address filled from the page's rule template with sample values. Fails on any
// script error, any request that leaves the cache folder, a missing title, values
// shown as markup instead of text, or a button whose command the client would read
// differently from what the case expects. Saves 320×568 screenshots of three pages.
//
// Usage: pages.test.js --resources BUILD/resources --out DIR
// Exit 77 (skipped) when playwright-core or Chromium is not installed, except in CI.

const fs = require('fs');
const os = require('os');
const path = require('path');
const assert = require('assert');
const { execFileSync } = require('child_process');
const { parseCommandUrl, meaning } = require('./clientReader');
const { cases } = require('./pageCases');
const { arg, flag, loadChromium, BROWSER_ARGS } = require('./harness');

const resources = path.resolve(arg('--resources', path.join(__dirname, '../../build/resources')));
const outDir = path.resolve(arg('--out', path.join(os.tmpdir(), 'morvane-browser')));
const allScreenshots = flag('--all-screenshots'); // one per case, for a look at every page
const only = arg('--only', null); // run the cases whose name contains this text
const { chromium, chromiumPath } = loadChromium();

const DATE = '2026-12-13';
const SECURE_HOST = 'http://127.0.0.1:8418';

function sql(query) {
    const out = execFileSync('sqlite3', ['-json', path.join(resources, 'MorvaneQr.sqlite'), query], { encoding: 'utf8' });
    return out.trim() ? JSON.parse(out) : [];
}

// Every file of the package by file name; the install finds seed files the same way.
function packageFiles(dir, found = new Map()) {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) packageFiles(full, found);
        else {
            if (found.has(entry.name)) throw new Error('file name used twice in the package: ' + entry.name);
            found.set(entry.name, full);
        }
    }
    return found;
}

function layOutCache() {
    const docs = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-pages-'));
    const wap = path.join(docs, 'wap');
    const files = packageFiles(resources);
    for (const row of sql('select _type, _filename from baseSrc')) {
        const src = files.get(row._filename);
        if (!src) throw new Error('indexed file missing from the package: ' + row._type + '/' + row._filename);
        const dest = path.join(wap, row._type, row._filename);
        fs.mkdirSync(path.dirname(dest), { recursive: true });
        fs.copyFileSync(src, dest);
    }
    return { docs, wap, root: path.join(wap, 'wap_res') };
}

// The client's value encoding: HTML escape, then percent-encoding of every UTF-8 byte
// but letters, digits, "-", "_" and ".".
function htmlEscape(s) {
    return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
function percent(s) {
    return Array.from(Buffer.from(s, 'utf8'))
        .map((b) => (/[A-Za-z0-9\-_.]/.test(String.fromCharCode(b)) ? String.fromCharCode(b) : '%' + b.toString(16).toUpperCase().padStart(2, '0')))
        .join('');
}
const encodeValue = (s) => percent(htmlEscape(s));

function pageAddress(c, rules, cache) {
    const rootUrl = 'file://' + cache.root;
    if (!c.values) return rootUrl + '/' + c.page; // a page without values (help)
    let template = c.template;
    if (!template) {
        const rule = rules.find((r) => (c.rule ? r._regex === c.rule : r._htmlContent.startsWith('$wap$/' + c.page + '?')));
        if (!rule) throw new Error('no rule shows ' + c.page + (c.rule ? ' with pattern ' + c.rule : ''));
        template = rule._htmlContent;
    }
    return template.replace(/\$([A-Za-z_]+)\$/g, (whole, name) => {
        if (name === 'wap') return rootUrl;
        if (name === 'time') return DATE;
        if (name === 'zqsechost') return SECURE_HOST;
        if (name === 'content') return encodeValue(c.raw);
        if (c.values[name] === undefined) return ''; // cleared like an unfilled replacement
        return c.unencoded ? c.values[name] : encodeValue(c.values[name]);
    });
}

function checkCommand(url, expected, where) {
    assert.ok(/^[\x21-\x7e]+$/.test(url), where + ': command URL is not plain ASCII: ' + url);
    assert.ok(url.startsWith('http://client['), where + ': not a client command: ' + url);
    const parsed = parseCommandUrl(url);
    assert.strictEqual(parsed.commands.length, 1, where + ': expected one command in ' + parsed.decoded);
    const got = meaning(parsed.commands[0]);
    if (parsed.callback !== null || expected.callback) got.callback = parsed.callback;
    assert.deepStrictEqual(got, expected, where + ': ' + parsed.decoded);
}

async function runCase(browser, c, rules, cache, viewport) {
    const context = await browser.newContext({ viewport, locale: 'zh-CN' });
    const problems = [];
    await context.route('**/*', (route) => {
        const u = route.request().url();
        if (u.startsWith('file://' + cache.docs + '/')) return route.continue();
        problems.push('outside request: ' + u);
        return route.abort();
    });
    await context.addInitScript(() => {
        window.__commands = [];
        window.morvaneClient = (u) => window.__commands.push(u);
    });
    const page = await context.newPage();
    page.on('pageerror', (e) => problems.push('script error: ' + e.message));
    page.on('console', (m) => m.type() === 'error' && problems.push('console error: ' + m.text()));
    page.on('dialog', (d) => {
        problems.push('dialog: ' + d.message());
        d.dismiss().catch(() => {});
    });
    page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
    try {
        await page.goto(pageAddress(c, rules, cache), { waitUntil: 'load' });
        const commands = async () => page.evaluate(() => window.__commands.splice(0));

        const onload = await commands();
        assert.strictEqual(onload.length, c.onload.length, 'commands at load: ' + onload.join(' '));
        onload.forEach((u, i) => checkCommand(u, c.onload[i], 'at load'));
        if (c.answer) {
            await page.evaluate(([fn, text]) => window[fn](text ? encodeURIComponent(text) : ''), [c.answer.fn, c.answer.text]);
            const after = await commands();
            assert.strictEqual(after.length, c.afterAnswer.length, 'commands after the answer: ' + after.join(' '));
            after.forEach((u, i) => checkCommand(u, c.afterAnswer[i], 'after the answer'));
        }

        assert.strictEqual(await page.title(), c.title, 'document title');
        const text = await page.evaluate(() => document.body.innerText);
        for (const s of c.shows) assert.ok(text.includes(s), 'not shown: ' + JSON.stringify(s));
        // Values are text: no markup from a value became an element or ran.
        assert.strictEqual(await page.evaluate(() => window.__xss), undefined, 'a value ran as script');
        const expectedScripts = (fs.readFileSync(path.join(cache.root, c.page), 'utf8').match(/<script\b/g) || []).length;
        assert.strictEqual(await page.locator('script').count(), expectedScripts, 'script elements');
        assert.strictEqual(await page.locator('main img:not([src^="images/"])').count(), 0, 'pictures from values');
        const width = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.ok(width <= viewport.width, 'page is ' + width + ' px wide on a ' + viewport.width + ' px screen');
        const brokenImages = await page.evaluate(() =>
            Array.from(document.images).filter((i) => !i.complete || i.naturalWidth === 0).map((i) => i.src));
        assert.deepStrictEqual(brokenImages, [], 'pictures that did not load');

        const ids = await page.locator('[data-action]').evaluateAll((els) => els.map((e) => e.dataset.action));
        assert.deepStrictEqual(ids.slice().sort(), Object.keys(c.actions).sort(), 'actions offered');
        // Buttons are pressed on the phone-sized screen; the desktop pass checks the layout only.
        for (const id of viewport.width === 320 ? Object.keys(c.actions) : []) {
            // Pages never navigate on a click (the host function takes the command).
            await page.locator('[data-action="' + id + '"]').click({ noWaitAfter: true });
            const sent = await commands();
            assert.strictEqual(sent.length, 1, 'action ' + id + ' sent ' + sent.length + ' commands');
            checkCommand(sent[0], c.actions[id], 'action ' + id);
        }
        if ((c.screenshot || allScreenshots) && viewport.width === 320) {
            // The screenshot shows the page as loaded, before any button was pressed.
            await page.goto(pageAddress(c, rules, cache), { waitUntil: 'load' });
            await page.screenshot({ path: path.join(outDir, 'screenshot-' + (c.screenshot || c.name) + '.png') });
        }
    } catch (e) {
        problems.push(e.message);
    } finally {
        await context.close();
    }
    return problems;
}

// A phone-style web view has no host function: the page sets location.href, which a
// desktop browser refuses. The page must survive that without a script error.
async function runWithoutHost(browser, rules, cache) {
    const context = await browser.newContext({ viewport: { width: 320, height: 568 } });
    const problems = [];
    const page = await context.newPage();
    page.on('pageerror', (e) => problems.push('script error: ' + e.message));
    await context.route('**/*', (route) => {
        const u = route.request().url();
        if (u.startsWith('file://' + cache.docs + '/')) return route.continue();
        problems.push('outside request: ' + u);
        return route.abort();
    });
    try {
        const c = cases.find((x) => x.name === 'tel');
        await page.goto(pageAddress(c, rules, cache), { waitUntil: 'load' });
        await page.locator('[data-action="tel"]').click();
        if (!page.url().includes('/tel.html')) problems.push('the page navigated away to ' + page.url());
    } catch (e) {
        problems.push(e.message);
    } finally {
        await context.close();
    }
    return problems;
}

(async () => {
    fs.mkdirSync(outDir, { recursive: true });
    const cache = layOutCache();
    const rules = sql("select _regex, _htmlContent from RegularContentDB where _codetype in ('qrcode','onedcode') order by _order desc");
    let passed = 0, failed = 0;
    const report = (name, problems) => {
        if (problems.length === 0) {
            passed++;
            console.log('ok - ' + name);
        } else {
            failed++;
            console.log('not ok - ' + name + '\n    ' + problems.join('\n    '));
        }
    };

    // Every page a rule names has a case, and every page file the index names is opened.
    const indexed = sql("select _filename from baseSrc where _type = 'wap_res' and _filename like '%.html'").map((r) => r._filename);
    const named = new Set(rules.filter((r) => r._htmlContent.startsWith('$wap$/')).map((r) => r._htmlContent.slice(6).split(/[?#]/)[0]));
    const covered = new Set(cases.map((c) => c.page));
    report('every page has a case', [...new Set([...indexed, ...named])].filter((p) => !covered.has(p)).map((p) => 'no case opens ' + p));

    const browser = await chromium.launch({
        executablePath: chromiumPath,
        headless: true,
        args: BROWSER_ARGS,
    });
    try {
        for (const c of cases.filter((x) => !only || x.name.includes(only))) {
            report(c.name + ' (320×568)', await runCase(browser, c, rules, cache, { width: 320, height: 568 }));
            report(c.name + ' (desktop)', await runCase(browser, c, rules, cache, { width: 1280, height: 800 }));
        }
        report('a page without a host function', await runWithoutHost(browser, rules, cache));
    } finally {
        await browser.close();
        fs.rmSync(cache.docs, { recursive: true, force: true });
    }
    console.log('screenshots: ' + outDir);
    console.log(passed + ' passed, ' + failed + ' failed');
    process.exit(failed ? 1 : 0);
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
