/*
 * A page's capture commands in the browser: "photo" takes a picture with the device's
 * camera or picks a file (a file input with capture), and the bytes go to the client,
 * which writes and uploads them. ("scan" is the camera screen, "sound" the shell's own
 * tone and vibration.)
 */
(function () {
    'use strict';
    var S = window.MorvaneScreens = window.MorvaneScreens || { draw: {}, my: [], more: [], events: {} };
    S.draw = S.draw || {};
    S.events = S.events || {};
    var token = document.querySelector('meta[name="morvane-token"]').getAttribute('content');

    S.events.capturePhoto = function (m, kit) {
        var input = document.createElement('input');
        input.type = 'file';
        input.accept = 'image/png,image/jpeg';
        if (m.camera) input.setAttribute('capture', 'environment');
        input.hidden = true;
        var done = false;
        input.addEventListener('change', function () {
            done = true;
            var file = input.files && input.files[0];
            input.remove();
            if (!file) return kit.send({ type: 'capture', action: 'cancel' });
            fetch('/api/picture?name=' + encodeURIComponent(file.name), {
                method: 'POST',
                headers: { 'X-Morvane-Token': token, 'Content-Type': 'application/octet-stream' },
                body: file
            }).then(function (r) { return r.json(); }).then(function (r) {
                if (!r.ok && r.error) kit.toast(r.error);
            });
        });
        input.addEventListener('cancel', function () {
            if (done) return;
            done = true;
            input.remove();
            kit.send({ type: 'capture', action: 'cancel' });
        });
        document.body.appendChild(input);
        input.click();
    };
})();
