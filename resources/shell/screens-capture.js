/*
 * A page's capture commands in the browser: "photo" takes a picture with the device's
 * camera or picks a file (a file input with capture), and the bytes go to the client,
 * which writes and uploads them. "audio" is the recording panel: the microphone opens
 * when it shows; while the record button is held the microphone's samples go to the
 * client as 16-bit PCM at the rate it asks for, and the client writes the recording, meters
 * it and times it; listening plays the client's file in an audio element. ("scan" is the
 * camera screen, "sound" the shell's own tone and vibration.)
 */
(function () {
    'use strict';
    var token = document.querySelector('meta[name="morvane-token"]').getAttribute('content');

    MorvaneScreens.on('capturePhoto', function (m, kit) {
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
                body: file,
            })
                .then(function (r) {
                    return r.json();
                })
                .then(function (r) {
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
    });

    // ---- the recording panel ----
    var mic = {
        opening: null,
        stream: null,
        ctx: null,
        held: false,
        taking: false,
        channels: 1,
        blocks: [],
        frames: 0,
        sent: Promise.resolve(),
    };
    var playback = { serial: 0, el: null, url: null, want: 'stop' };

    function openMicrophone(kit) {
        if (mic.opening) return mic.opening;
        var asked =
            navigator.mediaDevices && navigator.mediaDevices.getUserMedia
                ? navigator.mediaDevices.getUserMedia({
                      audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false },
                  })
                : Promise.reject(new Error('这个浏览器不能录音'));
        mic.opening = asked.then(
            function (stream) {
                mic.stream = stream;
                return kit.send({ type: 'microphone', available: true });
            },
            function (e) {
                mic.opening = null; // asked again at the next press
                kit.toast('麦克风不可用: ' + e.message);
                return kit.send({ type: 'microphone', available: false });
            }
        );
        return mic.opening;
    }

    // The samples taken so far go to the client, in order.
    function sendSamples() {
        if (!mic.frames) return mic.sent;
        var bytes = new Uint8Array(mic.frames * mic.channels * 2);
        var view = new DataView(bytes.buffer),
            at = 0;
        mic.blocks.forEach(function (block) {
            for (var i = 0; i < block[0].length; i++) {
                for (var c = 0; c < mic.channels; c++) {
                    var v = Math.max(-1, Math.min(1, block[Math.min(c, block.length - 1)][i]));
                    view.setInt16(at, v < 0 ? v * 0x8000 : v * 0x7fff, true);
                    at += 2;
                }
            }
        });
        mic.blocks = [];
        mic.frames = 0;
        mic.sent = mic.sent
            .then(function () {
                return fetch('/api/sound', {
                    method: 'POST',
                    body: bytes,
                    headers: { 'X-Morvane-Token': token, 'Content-Type': 'application/octet-stream' },
                });
            })
            .catch(function () {});
        return mic.sent;
    }

    // The microphone at the recording's rate, tapped by the capture worklet.
    function tapMicrophone(rate, kit) {
        if (mic.ctx && mic.ctx.sampleRate === rate) return mic.ctx.resume();
        if (mic.ctx) mic.ctx.close();
        mic.ctx = null;
        var ctx;
        try {
            ctx = mic.ctx = new AudioContext({ sampleRate: rate });
        } catch (e) {
            kit.toast('不能录音: ' + e.message);
            return Promise.resolve();
        }
        return ctx.audioWorklet
            .addModule('/app/audio-capture.js?token=' + encodeURIComponent(token))
            .then(function () {
                var node = new AudioWorkletNode(ctx, 'morvane-capture');
                node.port.onmessage = function (e) {
                    if (!mic.taking || !mic.held) return;
                    mic.blocks.push(e.data);
                    mic.frames += e.data[0].length;
                    if (mic.frames >= rate / 10) sendSamples();
                };
                ctx.createMediaStreamSource(mic.stream).connect(node);
                node.connect(ctx.destination); // silent: the worklet writes nothing out
                return ctx.resume();
            })
            .catch(function (e) {
                kit.toast('不能录音: ' + e.message);
            });
    }

    function stopTaking() {
        mic.taking = false;
        mic.blocks = [];
        mic.frames = 0;
    }

    function releaseMicrophone() {
        stopTaking();
        mic.held = false;
        if (mic.stream)
            mic.stream.getTracks().forEach(function (t) {
                t.stop();
            });
        if (mic.ctx) mic.ctx.close();
        mic.opening = mic.stream = mic.ctx = null;
        if (playback.el) playback.el.pause();
        if (playback.url) URL.revokeObjectURL(playback.url);
        if (playback.el) playback.el.remove();
        playback = { serial: 0, el: null, url: null, want: 'stop' };
    }

    // The client's recording in an audio element (fetched again for each new player).
    function play(serial, kit) {
        playback.want = 'play';
        if (playback.serial === serial && playback.el) return playback.el.play().catch(function () {});
        playback.serial = serial;
        fetch('/api/recording', { headers: { 'X-Morvane-Token': token } })
            .then(function (r) {
                if (!r.ok) throw new Error('HTTP ' + r.status);
                return r.blob();
            })
            .then(function (blob) {
                if (playback.serial !== serial) return;
                if (playback.url) URL.revokeObjectURL(playback.url);
                if (!playback.el) {
                    playback.el = document.createElement('audio');
                    playback.el.id = 'playback';
                    playback.el.hidden = true;
                    document.body.appendChild(playback.el);
                }
                playback.url = URL.createObjectURL(blob);
                playback.el.src = playback.url;
                if (playback.want === 'play') return playback.el.play();
            })
            .catch(function (e) {
                kit.toast('不能播放: ' + e.message);
            });
    }

    MorvaneScreens.on('audio', function (m, kit) {
        switch (m.action) {
            case 'record':
                if (!mic.stream || !mic.held) return;
                stopTaking();
                mic.taking = true;
                mic.channels = m.channels;
                tapMicrophone(m.rate, kit);
                break;
            case 'recordEnd':
                stopTaking();
                break;
            case 'play':
                play(m.serial, kit);
                break;
            case 'pause':
            case 'stop':
                playback.want = m.action;
                if (playback.el) {
                    playback.el.pause();
                    if (m.action === 'stop') playback.el.currentTime = 0;
                }
                break;
            case 'close':
                releaseMicrophone();
                break;
        }
    });

    function paint(node, s) {
        var q = function (sel) {
            return node.querySelector(sel);
        };
        var label = function (n, l) {
            n.textContent = l.text;
            n.style.color = l.color;
            n.hidden = l.hidden;
        };
        var key = function (n, b) {
            n.textContent = b.title;
            n.style.color = b.color;
            n.hidden = b.hidden;
        };
        label(q('.caption'), s.timeCaption);
        label(q('.time'), s.time);
        label(q('.playtime'), s.playTime);
        q('.recorder').hidden = s.recordViewHidden;
        q('.player').hidden = s.playViewHidden;
        q('.level').style.width = Math.round(s.level * 100) + '%';
        q('.peak').style.left = 'calc(' + Math.round(s.peak * 100) + '% - 3px)';
        key(q('.record'), s.record);
        key(q('.rerecord'), s.reRecord);
        key(q('.use'), s.use);
        key(q('.cancel'), s.cancel);
        q('.play').textContent = s.playImage === 'pause' ? '暂停' : '播放';
        q('.play').dataset.image = s.playImage;
    }

    function panel(s, kit) {
        var el = kit.el,
            button = kit.button;
        var tap = function (action) {
            return function () {
                kit.send({ type: 'audio', action: action });
            };
        };
        var record = el('button', { type: 'button', class: 'record' });
        // Held to record; let go (anywhere) to stop. Each input goes once the one before
        // it has been answered, and "up" only after the samples taken before it.
        var pressed = Promise.resolve();
        record.addEventListener('pointerdown', function (e) {
            if (mic.held) return;
            mic.held = true;
            record.classList.add('held');
            record.setPointerCapture(e.pointerId);
            pressed = pressed
                .then(function () {
                    return openMicrophone(kit);
                })
                .then(function () {
                    return kit.send({ type: 'audio', action: 'down' });
                });
        });
        var letGo = function () {
            if (!mic.held) return;
            mic.held = false;
            record.classList.remove('held');
            pressed = pressed
                .then(function () {
                    mic.taking = false;
                    return sendSamples();
                })
                .then(function () {
                    return kit.send({ type: 'audio', action: 'up' });
                });
        };
        record.addEventListener('pointerup', letGo);
        record.addEventListener('pointercancel', letGo);
        var node = el('section', { class: 'audio' }, [
            el('p', { class: 'caption' }),
            el('p', { class: 'time' }),
            el('div', { class: 'recorder' }, [
                el('div', { class: 'meter' }, [el('div', { class: 'level' }), el('div', { class: 'peak' })]),
            ]),
            el('div', { class: 'player row' }, [
                button('播放', tap('play'), 'play'),
                el('span', { class: 'playtime' }),
            ]),
            record,
            el('div', { class: 'row' }, [
                button('', tap('rerecord'), 'rerecord'),
                button('', tap('use'), 'use primary'),
                button('', tap('cancel'), 'cancel'),
            ]),
        ]);
        paint(node, s);
        openMicrophone(kit);
        return node;
    }
    MorvaneScreens.register('audio', { draw: panel, update: paint });
})();
