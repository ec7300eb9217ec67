'use strict';
// How the client reads a command URL that a page hands over: the whole URL is
// percent-decoded, the commands are found with the command grammar, the callback with
// the jscallback pattern, and query contents are read with the client's query reader.
// The browser test compares what the client will see, not how the page spelled it.

const COMMAND = /(client|\])\[([^\]|:]+)(:([^\]]+))?/gi;
const CALLBACK = /jscallback\[([^\]]+)/i;

function parseCommandUrl(url) {
    const decoded = decodeURIComponent(url);
    const commands = [];
    for (const m of decoded.matchAll(COMMAND)) commands.push({ key: m[2], content: m[4] === undefined ? '' : m[4] });
    const cb = CALLBACK.exec(decoded);
    return { decoded, commands, callback: cb ? cb[1] : null };
}

function htmlUnescape(s) {
    const map = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"' };
    return s.replace(/&(?:amp|lt|gt|quot);/g, (e) => map[e]);
}

// The client's query reader: the value runs to the next "&" unless that "&" was
// written "&amp;"; entities are unescaped only when something followed the value.
function queryStringForKey(query, key) {
    const hay = ('&' + query).toLowerCase();
    const at = hay.indexOf('&' + key.toLowerCase() + '=');
    if (at < 0) return undefined;
    const pieces = query.slice(at).split('&');
    const first = pieces[0];
    let value = first.slice(first.indexOf('=') + 1);
    if (pieces.length === 1) return value;
    for (let i = 1; i < pieces.length && pieces[i].startsWith('amp;'); i++) value += '&' + pieces[i];
    return htmlUnescape(value);
}

function queryOf(content) {
    const m = /\?(.+)/.exec(content);
    return m ? m[1] : null;
}

// What each handler takes from its command, as a plain object to compare.
function meaning(cmd) {
    const { key, content } = cmd;
    const q = queryOf(content);
    const read = (k) => (q === null ? undefined : queryStringForKey(q, k));
    switch (key) {
    case 'share': {
        const out = {};
        for (const k of ['act', 'title', 'body', 'url']) if (read(k) !== undefined) out[k] = read(k);
        return { key, ...out };
    }
    case 'qrcode':
        return { key, type: read('type'), text: htmlUnescape(decodeURIComponent(read('content') || '')) };
    case 'mailto': {
        const out = { key, to: content.split('?')[0] };
        if (read('subject') !== undefined) out.subject = read('subject');
        if (read('body') !== undefined) out.body = read('body');
        return out;
    }
    case 'sms': {
        const i = content.indexOf(':');
        return i < 0 ? { key, to: '', body: content } : { key, to: content.slice(0, i), body: content.slice(i + 1) };
    }
    case 'favorite':
        return { key, text: htmlUnescape(content) };
    case 'search':
        return { key, fields: content.split('|') };
    case 'addcontact':
    case 'dovi':
        try {
            return { key, json: JSON.parse(content) };
        } catch (e) {
            return { key, text: content };
        }
    default:
        return { key, content };
    }
}

module.exports = { parseCommandUrl, queryStringForKey, meaning, htmlUnescape };
