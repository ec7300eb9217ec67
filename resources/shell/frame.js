/*
 * Runs first in every page the shell shows in its sandboxed frame. The page can only hand
 * command text to the shell: its commands (morvane.js calls window.morvaneClient) and its
 * clicks on command links and web links go to the parent window, which passes them on to
 * the client; the client decides what, if anything, happens. Scripts the client runs in
 * the page come back the same way.
 */
(function () {
    'use strict';
    // A link of a service page shown through the shell's proxy resolves to the proxy's
    // address: the client is handed the service's own address.
    function original(url) {
        var here = location.protocol + '//' + location.host + '/proxy/';
        if (url.indexOf(here) !== 0) return url;
        var m = /^[0-9a-f]+\/(https?)\/([^\/?#]+)(.*)$/.exec(url.slice(here.length));
        return m ? m[1] + '://' + m[2] + (m[3] || '/') : url;
    }
    function hand(url) {
        window.parent.postMessage({ morvane: 'command', url: original(String(url)) }, '*');
    }
    window.morvaneClient = hand;
    document.addEventListener(
        'click',
        function (e) {
            var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
            if (!a) return;
            var raw = a.getAttribute('href') || '';
            // Command links are not valid addresses to a browser: their raw text is handed over.
            if (/^http:\/\/client/i.test(raw)) {
                e.preventDefault();
                hand(raw);
            } else if (/^(https?|mailto|tel|sms):/i.test(raw) || original(a.href) !== a.href) {
                // (A relative link of a service page is the client's to load, as any web link.)
                e.preventDefault();
                hand(a.href);
            }
        },
        true
    );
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
