/*
 * Morvane result pages: the one small script every page shares.
 *
 * A page reads its values from its own address (the client fills them HTML-escaped and
 * percent-encoded), shows them as text, and asks the client to act through command
 * URLs such as http://client[tel:10086]. Such a URL is not valid to a browser, so it is
 * handed to the host function window.morvaneClient when the host injected one (the
 * browser shell, the tests), else set as location.href (a phone-style web view).
 *
 * Contents of commands never hold a closing bracket (it would end the command early):
 * one in a value becomes the full-width "］". Nor do they hold "jscallback[" or
 * "download[", which the client reads anywhere in a command URL: their bracket becomes
 * "［", so a scanned text cannot name a function for the page to run.
 */
(function (global) {
    'use strict';

    var M = {};

    // Percent-decoding that survives broken escapes: runs that do not decode as UTF-8
    // stay as they were.
    M.decode = function (s) {
        try {
            return decodeURIComponent(s);
        } catch (e) {
            return String(s).replace(/(?:%[0-9A-Fa-f]{2})+/g, function (run) {
                try {
                    return decodeURIComponent(run);
                } catch (e2) {
                    return run;
                }
            });
        }
    };

    var UNESCAPE = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"' };
    M.unescapeHtml = function (s) {
        return String(s).replace(/&(?:amp|lt|gt|quot);/g, function (e) { return UNESCAPE[e]; });
    };
    M.escapeHtml = function (s) {
        return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
    };

    // Backslash escapes of MECARD, WIFI and vCard values ("\;", "\:", "\\", "\n").
    M.unescapeField = function (s) {
        return String(s).replace(/\\(.)/g, function (m, c) { return c === 'n' || c === 'N' ? '\n' : c; });
    };

    function isPlaceholder(v) { return /^\$[A-Za-z_]+\$$/.test(v); }

    // The page's values: name → text. A placeholder the client left unfilled reads as "".
    M.params = function (search) {
        var out = {};
        var q = (search === undefined ? global.location.search : search).replace(/^\?/, '');
        if (!q) return out;
        q.split('&').forEach(function (pair) {
            var i = pair.indexOf('=');
            var key = i < 0 ? pair : pair.slice(0, i);
            var value = i < 0 ? '' : M.unescapeHtml(M.decode(pair.slice(i + 1)));
            if (isPlaceholder(value)) value = '';
            if (key && !Object.prototype.hasOwnProperty.call(out, key)) out[key] = value;
        });
        // A value the address does not carry reads as "".
        if (typeof Proxy !== 'function') return out;
        return new Proxy(out, {
            get: function (target, name) {
                return typeof name === 'string' && !Object.prototype.hasOwnProperty.call(target, name) ? '' : target[name];
            }
        });
    };

    function wellFormed(s) {
        var out = '';
        for (var i = 0; i < s.length; i++) {
            var c = s.charCodeAt(i);
            if (c >= 0xd800 && c <= 0xdbff && i + 1 < s.length) {
                var d = s.charCodeAt(i + 1);
                if (d >= 0xdc00 && d <= 0xdfff) {
                    out += s[i] + s[i + 1];
                    i++;
                    continue;
                }
            }
            out += c >= 0xd800 && c <= 0xdfff ? '\ufffd' : s[i];
        }
        return out;
    }

    M.clean = function (s) {
        return String(s == null ? '' : s).replace(/\]/g, '］').replace(/(jscallback|download)\[/gi, '$1［');
    };

    // "http://client[key:content]jscallback[callback]" with the content percent-encoded;
    // the client decodes the whole URL before it reads the command.
    M.command = function (key, content, callback) {
        var c = M.clean(content);
        var url = 'http://client[' + key + (c !== '' ? ':' + encodeURIComponent(wellFormed(c)) : '') + ']';
        if (callback) url += 'jscallback[' + callback + ']';
        return url;
    };

    // A query content "?k=v&k2=v2" as the client's query reader takes it apart: an "&"
    // inside a value is written "&amp;", and a line break (which ends the query) a space.
    M.query = function (pairs) {
        return '?' + pairs.filter(function (p) { return p[1] !== undefined && p[1] !== null; })
            .map(function (p) {
                return p[0] + '=' + String(p[1]).replace(/\r\n|\r|\n/g, ' ').replace(/&/g, '&amp;');
            }).join('&');
    };

    // JSON without a closing bracket: one inside a string is written \u005d. Only flat
    // objects of strings and numbers are sent, so no array bracket is needed.
    M.json = function (obj) {
        var flat = {};
        Object.keys(obj).forEach(function (k) {
            var v = obj[k];
            if (typeof v === 'string' || typeof v === 'number' || typeof v === 'boolean') flat[k] = v;
        });
        return JSON.stringify(flat).replace(/\]/g, '\\u005d');
    };

    M.send = function (url) {
        if (typeof global.morvaneClient === 'function') {
            global.morvaneClient(url);
            return;
        }
        try {
            global.location.href = url;
        } catch (e) {
            // A desktop browser refuses the address; only a client web view takes it.
        }
    };

    // The check digit of an EAN-8, UPC-A or EAN-13 number.
    M.eanCheck = function (code) {
        if (!/^(?:\d{8}|\d{12}|\d{13})$/.test(code)) return '';
        var sum = 0;
        for (var i = code.length - 2, w = 3; i >= 0; i--, w = 4 - w) sum += Number(code[i]) * w;
        return (10 - (sum % 10)) % 10 === Number(code[code.length - 1]) ? '校验位正确' : '校验位有误，请核对条码';
    };

    // Where an EAN-13 number was registered, by its GS1 prefix (the common ones).
    var PREFIXES = [
        [0, 19, '美国/加拿大'], [30, 39, '美国'], [60, 139, '美国/加拿大'], [300, 379, '法国'], [380, 380, '保加利亚'], [400, 440, '德国'], [450, 459, '日本'],
        [460, 469, '俄罗斯'], [471, 471, '中国台湾'], [489, 489, '中国香港'], [490, 499, '日本'], [500, 509, '英国'],
        [540, 549, '比利时/卢森堡'], [570, 579, '丹麦'], [640, 649, '芬兰'], [690, 699, '中国'], [700, 709, '挪威'],
        [730, 739, '瑞典'], [750, 750, '墨西哥'], [760, 769, '瑞士'], [800, 839, '意大利'], [840, 849, '西班牙'],
        [870, 879, '荷兰'], [880, 880, '韩国'], [885, 885, '泰国'], [888, 888, '新加坡'], [890, 890, '印度'],
        [893, 893, '越南'], [899, 899, '印度尼西亚'], [900, 919, '奥地利'], [930, 939, '澳大利亚'],
        [940, 949, '新西兰'], [955, 955, '马来西亚'], [958, 958, '中国澳门'], [977, 977, '期刊（ISSN）'],
        [978, 979, '图书（ISBN）']
    ];
    M.eanCountry = function (code) {
        if (!/^\d{13}$/.test(code)) return code.length === 12 ? '美国/加拿大' : '';
        var three = Number(code.slice(0, 3));
        for (var i = 0; i < PREFIXES.length; i++) {
            if (three >= PREFIXES[i][0] && three <= PREFIXES[i][1]) return PREFIXES[i][2];
        }
        return '';
    };

    // Commands every page offers.
    M.copy = function (text) { return M.command('copy', text); };
    M.favorite = function (raw) { return M.command('favorite', M.escapeHtml(raw)); };
    M.qrcode = function (type, text) {
        return M.command('qrcode', '?type=' + type + '&content=' + encodeURIComponent(M.escapeHtml(wellFormed(String(text)))));
    };
    M.share = function (title, body, url) {
        return M.command('share', M.query([['title', title], ['body', body], ['url', url || null]]));
    };
    M.recv = function (title, body, url) {
        return M.command('share', M.query([['act', 'recv'], ['title', title], ['body', body], ['url', url || null]]));
    };

    function el(tag, cls, text) {
        var e = global.document.createElement(tag);
        if (cls) e.className = cls;
        if (text !== undefined && text !== null) e.textContent = text;
        return e;
    }
    M.el = el;

    function shorten(s, n) {
        s = String(s).replace(/\s+/g, ' ').trim();
        return s.length > n ? s.slice(0, n) + '…' : s;
    }
    M.shorten = shorten;

    /*
     * Builds the page:
     *   kind     the kind's display name ("网址")
     *   badge    one character for the round badge
     *   label    caption above the main value; main: the main value
     *   fields   [[label, value], ...]; empty values are left out
     *   actions  [{id, label, primary, command: function returning a command URL}, ...]
     *   share    {title, body, url}: handed over at once ("recv") for the client's menu
     *   date     the scan date, shown at the bottom when known
 *   actionsFirst  buttons above the fields (pages with many fields)
     */
    M.page = function (view) {
        var doc = global.document;
        var app = doc.getElementById('app') || doc.body.appendChild(el('main'));
        app.textContent = '';

        var hero = el('header', 'hero');
        var badge = el('div', 'badge', view.badge || '码');
        badge.setAttribute('aria-hidden', 'true');
        hero.appendChild(badge);
        var head = el('div', 'hero-text');
        head.appendChild(el('div', 'kind', view.label || view.kind));
        var main = el('div', 'main', view.main ? view.main : view.emptyMain || '（空）');
        if (!view.main) main.classList.add('empty');
        else if (view.main.length > 60) main.classList.add('long');
        main.id = 'main-value';
        head.appendChild(main);
        hero.appendChild(head);
        app.appendChild(hero);

        var actions = el('section', 'actions');
        (view.actions || []).forEach(function (a) {
            var b = el('button', a.primary ? 'action primary' : 'action', a.label);
            b.type = 'button';
            b.setAttribute('data-action', a.id);
            b.addEventListener('click', function () { M.send(a.command()); });
            actions.appendChild(b);
        });
        // A long page (a business card) shows its buttons before its fields.
        if (view.actionsFirst) app.appendChild(actions);

        var rows = (view.fields || []).filter(function (f) { return f[1] !== undefined && f[1] !== null && f[1] !== ''; });
        if (rows.length) {
            var card = el('section', 'card fields');
            rows.forEach(function (f) {
                var row = el('div', 'row');
                row.appendChild(el('div', 'label', f[0]));
                row.appendChild(el('div', 'value', f[1]));
                card.appendChild(row);
            });
            app.appendChild(card);
        }

        if (view.note) app.appendChild(el('p', 'note', view.note));

        if (!view.actionsFirst) app.appendChild(actions);

        if (view.date) app.appendChild(el('footer', 'foot', '扫描时间 ' + view.date));

        doc.title = view.title || view.kind;
        if (view.share) M.send(M.recv(view.share.title || doc.title, view.share.body, view.share.url));
    };

    // The share, favourite and QR-code actions of a page showing the scanned text raw.
    M.commonActions = function (raw, type, shareTitle, shareBody, shareUrl) {
        return [
            { id: 'qrcode', label: '生成二维码', command: function () { return M.qrcode(type, raw); } },
            { id: 'share', label: '分享', command: function () { return M.share(shareTitle, shareBody, shareUrl); } },
            { id: 'favorite', label: '收藏', command: function () { return M.favorite(raw); } }
        ];
    };

    global.Morvane = M;
})(window);
