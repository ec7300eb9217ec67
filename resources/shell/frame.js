/*
 * Runs first in every page the shell shows in its sandboxed frame. The page can only hand
 * command text to the shell: its commands (morvane.js calls window.morvaneClient) and its
 * clicks on command links and web links go to the parent window, which passes them on to
 * the client; the client decides what, if anything, happens. Scripts the client runs in
 * the page come back the same way.
 */
(function () {
    'use strict';
    function hand(url) {
        window.parent.postMessage({ morvane: 'command', url: String(url) }, '*');
    }
    window.morvaneClient = hand;
    document.addEventListener('click', function (e) {
        var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
        if (!a) return;
        var raw = a.getAttribute('href') || '';
        // Command links are not valid addresses to a browser: their raw text is handed over.
        if (/^http:\/\/client/i.test(raw)) {
            e.preventDefault();
            hand(raw);
        } else if (/^(https?|mailto|tel|sms):/i.test(raw)) {
            e.preventDefault();
            hand(a.href);
        }
    }, true);
    window.addEventListener('message', function (e) {
        if (e.source !== window.parent) return;
        var d = e.data;
        if (d && d.morvane === 'script' && typeof d.script === 'string') {
            try {
                (0, eval)(d.script);
            } catch (err) {
                /* a callback the page does not define */
            }
        }
    });
})();
