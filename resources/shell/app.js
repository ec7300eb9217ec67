/*
 * The browser shell's page. It draws what the client's controllers say (the state and
 * the events of the live channel) and sends back taps, answers, camera frames and
 * pictures. It decides nothing itself.
 *
 * Every screen the client describes has a kind, and every kind one drawing, registered
 * by the file that draws it (this one and the screens-*.js loaded after it) with
 *   MorvaneScreens.register(kind, { draw, update, framed, entries })
 * draw(s, kit) makes the screen's node from its description; update(node, s, kit), where
 * given, brings the shown node up to a new description in place (a field being typed in
 * keeps its focus), and a framed screen (a page in a frame) is updated in place keeping
 * its frame; any other screen is drawn again when its description changes. entries are
 * the buttons of the tabs that open the screen: { my: [function (kit)], more: [...] }.
 * MorvaneScreens.on(type, function (m, kit)) handles an event of the live channel.
 */
(function () {
    'use strict';
    var drawings = {}; // kind -> { draw, update, framed, entries }
    var kinds = []; // in the order registered: the order of the tabs' entries
    var handlers = {}; // event type -> handler
    window.MorvaneScreens = {
        register: function (kind, drawing) {
            if (!drawings[kind]) kinds.push(kind);
            drawings[kind] = drawing;
        },
        on: function (type, handler) {
            handlers[type] = handler;
        },
    };
    var TOKEN = document.querySelector('meta[name="morvane-token"]').content;
    var state = null;
    var dialogs = {};
    var views = {}; // view id → iframe
    var openForm = null; // the make form shown on the More tab (its kind's row)
    var lastAnswer = {}; // the last make result, shown under the form

    // ---- talking to the client ----
    function post(path, body, type) {
        return fetch(path, {
            method: 'POST',
            headers: { 'X-Morvane-Token': TOKEN, 'Content-Type': type || 'application/json' },
            body: body,
        }).then(function (r) {
            return r.json();
        });
    }
    function send(input) {
        return post('/api/input', JSON.stringify(input)).catch(function () {
            return { ok: false };
        });
    }

    // ---- little DOM helpers ----
    function el(tag, attrs, children) {
        var e = document.createElement(tag);
        Object.keys(attrs || {}).forEach(function (k) {
            if (k === 'text') e.textContent = attrs[k];
            else if (k === 'onclick') e.addEventListener('click', attrs[k]);
            else if (k === 'class') e.className = attrs[k];
            else e.setAttribute(k, attrs[k]);
        });
        (children || []).forEach(function (c) {
            if (c) e.appendChild(c);
        });
        return e;
    }
    function button(text, onclick, cls, data) {
        var b = el('button', { text: text, onclick: onclick, class: cls || '', type: 'button' });
        Object.keys(data || {}).forEach(function (k) {
            b.dataset[k] = data[k];
        });
        return b;
    }
    function header(title, left, right) {
        return el('header', { class: 'bar' }, [
            left || el('span'),
            el('h1', { text: title || '' }),
            right || el('span'),
        ]);
    }
    var closeButton = function () {
        return button(
            '返回',
            function () {
                send({ type: 'close' });
            },
            'back',
            { action: 'close' }
        );
    };
    // The toolbar under a page; its back and forward buttons are tinted when they can act.
    function toolbar(s) {
        var t = s.toolbar;
        var page = function (action) {
            return function () {
                send({ type: 'page', action: action });
            };
        };
        return el('nav', { class: 'pagetools' }, [
            button('‹', page('back'), t.back ? 'tint' : '', { page: 'back' }),
            button('›', page('forward'), t.forward ? 'tint' : '', { page: 'forward' }),
            button('↻', page('reload'), '', { page: 'reload' }),
            button('☰', page('menu'), '', { page: 'menu' }),
        ]);
    }

    // ---- feedback ----
    var audio = null,
        beeps = 0;
    document.addEventListener(
        'click',
        function () {
            if (!audio && window.AudioContext) audio = new AudioContext();
        },
        { once: true, capture: true }
    );
    function beep() {
        if (!audio) return;
        var o = audio.createOscillator(),
            g = audio.createGain();
        o.frequency.value = 1320;
        g.gain.value = 0.15;
        o.connect(g);
        g.connect(audio.destination);
        o.start();
        o.stop(audio.currentTime + 0.12);
        beeps++;
    }

    // ---- the camera ----
    var video = el('video', { autoplay: '', muted: '', playsinline: '', class: 'preview' });
    video.muted = true;
    var stream = null,
        cameraOn = false,
        sending = false;
    var canvas = document.createElement('canvas');
    var framesSent = 0;
    function startCamera() {
        cameraOn = true;
        if (stream) {
            pump();
            return;
        }
        if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) return;
        navigator.mediaDevices
            .getUserMedia({ video: { width: 640, height: 480, facingMode: 'environment' }, audio: false })
            .then(function (s) {
                stream = s;
                video.srcObject = s;
                var track = s.getVideoTracks()[0];
                var caps = track && track.getCapabilities ? track.getCapabilities() : {};
                send({
                    type: 'cameraCaps',
                    torch: !!caps.torch,
                    focus: !!(
                        caps.focusMode &&
                        caps.focusMode.indexOf('single-shot') >= 0 &&
                        'pointsOfInterest' in caps
                    ),
                });
                video.play().catch(function () {});
                pump();
            })
            .catch(function (e) {
                toast('摄像头不可用: ' + e.message);
            });
    }
    function stopCamera() {
        cameraOn = false;
    }
    // One frame in flight: the next is grabbed when the client has answered the last.
    function pump() {
        if (!cameraOn || sending || !stream) return;
        if (video.readyState < 2 || !video.videoWidth) {
            setTimeout(pump, 50);
            return;
        }
        var w = 640,
            h = 480;
        canvas.width = w;
        canvas.height = h;
        var ctx = canvas.getContext('2d', { willReadFrequently: true });
        ctx.drawImage(video, 0, 0, w, h);
        var rgba = ctx.getImageData(0, 0, w, h).data;
        var grey = new Uint8Array(w * h);
        for (var i = 0, j = 0; j < grey.length; i += 4, j++)
            grey[j] = (rgba[i] * 77 + rgba[i + 1] * 150 + rgba[i + 2] * 29) >> 8;
        sending = true;
        framesSent++;
        post('/api/frame?w=' + w + '&h=' + h, grey, 'application/octet-stream')
            .catch(function () {})
            .then(function () {
                sending = false;
                setTimeout(pump, 30);
            });
    }
    function constrain(c) {
        var track = stream && stream.getVideoTracks()[0];
        if (track && track.applyConstraints) track.applyConstraints({ advanced: [c] }).catch(function () {});
    }
    function setTorch(on) {
        constrain({ torch: on });
    }

    // ---- pictures ----
    var picker = document.getElementById('picker');
    picker.addEventListener('change', function () {
        if (picker.files && picker.files[0]) upload(picker.files[0]);
        picker.value = '';
    });
    function upload(file) {
        return post('/api/picture?name=' + encodeURIComponent(file.name), file, 'application/octet-stream').then(
            function (r) {
                if (!r.ok && r.error) toast(r.error);
            }
        );
    }
    function dropZone(node, before) {
        node.addEventListener('dragover', function (e) {
            e.preventDefault();
        });
        node.addEventListener('drop', function (e) {
            e.preventDefault();
            var f = e.dataTransfer && e.dataTransfer.files[0];
            if (!f) return;
            Promise.resolve(before ? before() : null).then(function () {
                upload(f);
            });
        });
    }

    // ---- screens ----
    var MODE_NAMES = { 1: 'H码', 2: '识图', 3: '条码', 4: '二维码' };
    function cameraScreen(s) {
        var cam = function (action, extra) {
            var m = Object.assign({ type: 'camera', action: action }, extra || {});
            return function () {
                send(m);
            };
        };
        var tapArea = el('div', { class: 'taparea' });
        tapArea.addEventListener('click', function (e) {
            var r = tapArea.getBoundingClientRect();
            send({
                type: 'camera',
                action: 'tap',
                x: e.clientX - r.left,
                y: e.clientY - r.top,
                width: r.width,
                height: r.height,
            });
        });
        var focus = el('div', { class: 'focus' });
        if (!s.focus.hidden) {
            focus.style.left = s.focus.x + 'px';
            focus.style.top = s.focus.y + 'px';
            focus.style.width = focus.style.height = s.focus.side + 'px';
        } else focus.hidden = true;
        var top = el('div', { class: 'camtop' }, [
            s.torch.available
                ? button(s.torch.title || '闪光灯', cam('button', { tag: 1000 }), s.torch.on ? 'on' : '', { tag: 1000 })
                : null,
            el('span', { class: 'mode', text: MODE_NAMES[s.mode] || '' }),
            s.helpVisible ? button('帮助', cam('button', { tag: 1006 }), '', { tag: 1006 }) : null,
        ]);
        var menu = el(
            'div',
            { class: 'menu' },
            s.menuOpen
                ? [
                      button('H码', cam('menuEntry', { index: 1 }), s.mode === 1 ? 'sel' : '', { entry: 1 }),
                      button('识图', cam('menuEntry', { index: 2 }), s.mode === 2 ? 'sel' : '', { entry: 2 }),
                  ]
                : []
        );
        var modes = el('div', { class: 'modes' }, [
            button('条码', cam('button', { tag: 3 }), s.mode === 3 ? 'sel' : '', { tag: 3 }),
            button('二维码', cam('button', { tag: 4 }), s.mode === 4 ? 'sel' : '', { tag: 4 }),
            button(s.menuOpen ? '收起' : '更多模式', cam('menu', { open: !s.menuOpen }), '', { menu: 1 }),
        ]);
        var tools = el(
            'div',
            { class: 'tools' },
            s.reduced
                ? [button('取消', cam('button', { tag: 1007 }))]
                : [
                      button('我的', cam('button', { tag: 1001 }), '', { tag: 1001 }),
                      button('手动输码', cam('button', { tag: 1003 }), '', { tag: 1003 }),
                      button('图片解码', cam('button', { tag: 1004 }), '', { tag: 1004 }),
                      button('更多', cam('button', { tag: 1002 }), '', { tag: 1002 }),
                  ]
        );
        var node = el('section', { class: 'camera' }, [
            video,
            tapArea,
            focus,
            top,
            s.hint ? el('p', { class: 'hint', text: s.hint }) : null,
            s.shotVisible ? button('拍照识别', cam('button', { tag: 1005 }), 'shot', { tag: 1005 }) : null,
            menu,
            modes,
            tools,
        ]);
        dropZone(node, function () {
            return send({ type: 'camera', action: 'button', tag: 1004 });
        });
        return node;
    }
    // The frame of a web view, made once; its page loads again only when the client
    // loaded a page (a new address or a reload).
    function ensureFrame(view) {
        var f = views[view.id];
        if (!f) {
            f = el('iframe', { sandbox: 'allow-scripts', class: 'page', referrerpolicy: 'no-referrer' });
            f.dataset.view = view.id;
            views[view.id] = f;
        }
        var key = view.src + '#' + view.loads;
        if (f.dataset.key !== key) {
            f.dataset.key = key;
            f.src = view.src;
        }
        return f;
    }
    function frameFor(view, holder) {
        if (!view) return;
        if (view.src === null) {
            holder.appendChild(
                el('div', { class: 'outside' }, [
                    el('p', { text: view.outside || '' }),
                    view.outside
                        ? button('在浏览器中打开', function () {
                              window.open(view.outside, '_blank', 'noopener');
                          })
                        : null,
                ])
            );
            return;
        }
        var f = ensureFrame(view);
        if (f.parentNode !== holder) holder.appendChild(f);
    }
    function resultScreen(s) {
        var right =
            s.right && !s.right.hidden && s.right.title
                ? button(
                      s.right.title,
                      function () {
                          send({ type: 'result', action: 'right' });
                      },
                      'right',
                      { action: 'right' }
                  )
                : null;
        var node = el('section', { class: 'result' }, [
            header(
                s.title || s.pageTitle,
                button(
                    '返回',
                    function () {
                        send({ type: 'result', action: 'back' });
                    },
                    'back',
                    { action: 'back' }
                ),
                right
            ),
        ]);
        var body = el('div', { class: 'pagebox' });
        frameFor(s.view, body);
        node.appendChild(body);
        if (s.toolbar) node.appendChild(toolbar(s));
        return node;
    }
    function helpScreen(s) {
        var body = el('div', { class: 'pagebox' });
        if (s.src)
            body.appendChild(
                el('iframe', { sandbox: 'allow-scripts', class: 'page', src: s.src, referrerpolicy: 'no-referrer' })
            );
        return el('section', { class: 'help' }, [header('帮助', closeButton()), body]);
    }
    function inputScreen(s) {
        var field = el('input', { type: 'text', inputmode: 'numeric', class: 'digits', value: s.text });
        field.value = s.text;
        field.addEventListener('input', function () {
            send({ type: 'manual', action: 'text', text: field.value }).then(function (r) {
                if (r && r.accepted === false) field.value = state.screens[state.screens.length - 1].text || '';
            });
        });
        var go = function () {
            send({ type: 'manual', action: 'search' });
        };
        field.addEventListener('keydown', function (e) {
            if (e.key === 'Enter') go();
        });
        setTimeout(function () {
            field.focus();
        }, 0);
        return el('section', { class: 'manual' }, [
            header('手动输码', closeButton()),
            el('div', { class: 'form' }, [
                field,
                el('p', { class: 'label', text: s.label }),
                button('搜索', go, 'primary', { action: 'search' }),
            ]),
        ]);
    }
    function decodeScreen(s) {
        var node = el('section', { class: 'decode' }, [
            header('图片解码', closeButton()),
            el('div', { class: 'form drop' }, [
                el('p', { text: s.info || '选择一张图片, 或把图片拖到这里' }),
                button(
                    '选择图片',
                    function () {
                        picker.click();
                    },
                    'primary',
                    { action: 'pick' }
                ),
            ]),
        ]);
        dropZone(node);
        return node;
    }
    function listScreen(s) {
        var list = function (action, extra) {
            return function () {
                send(Object.assign({ type: 'list', action: action }, extra || {}));
            };
        };
        var search = el('input', { type: 'search', placeholder: '搜索其实很简单^_^！', class: 'search' });
        search.value = s.search;
        search.addEventListener('change', function () {
            send({ type: 'list', action: 'search', text: search.value });
        });
        var views = el('div', { class: 'seg' }, [
            button('按时间', list('view', { view: 0 }), s.view === 0 ? 'sel' : ''),
            button('按类型', list('view', { view: 1 }), s.view === 1 ? 'sel' : ''),
        ]);
        var kinds = null;
        if (s.view === 1) {
            kinds = el(
                'select',
                { class: 'kinds' },
                s.kinds.map(function (k, i) {
                    var o = el('option', { text: k, value: String(i) });
                    if (k === s.currentKind) o.selected = true;
                    return o;
                })
            );
            kinds.addEventListener('change', function () {
                send({ type: 'list', action: 'kind', index: Number(kinds.value) });
            });
        }
        var sections = s.sections.map(function (sec, si) {
            return el(
                'div',
                { class: 'section' },
                [el('h2', { text: sec.title })].concat(
                    sec.records.map(function (r, ri) {
                        return el('div', { class: 'record' }, [
                            el('button', { class: 'open', onclick: list('open', { section: si, row: ri }) }, [
                                el('span', { class: 'kind', text: r.kind }),
                                el('span', { class: 'summary', text: r.summary }),
                                el('span', { class: 'time', text: r.time }),
                            ]),
                            s.editing ? button('删除', list('delete', { section: si, row: ri }), 'delete') : null,
                        ]);
                    })
                )
            );
        });
        return el('section', { class: 'list' }, [
            header(
                s.title,
                button(
                    s.editing ? '全部删除' : '返回',
                    s.editing
                        ? list('back')
                        : function () {
                              send({ type: 'close' });
                          },
                    'back',
                    { action: 'close' }
                ),
                button(s.editing ? '完成' : '编辑', list('edit'))
            ),
            el('div', { class: 'tools' }, [views, kinds, search]),
            el(
                'div',
                { class: 'records' },
                sections.length ? sections : [el('p', { class: 'empty', text: '没有记录' })]
            ),
            s.hasNext ? button('上拉即可显示更多...', list('more'), 'more') : null,
        ]);
    }
    function qrScreen(s) {
        var src = 'data:image/png;base64,' + s.png;
        return el('section', { class: 'qr' }, [
            header('生成分享', closeButton()),
            el('div', { class: 'form' }, [
                s.png ? el('img', { src: src, alt: s.text, class: 'code' }) : el('p', { text: '生成失败' }),
                el('p', { class: 'codetext', text: s.text }),
                el('div', { class: 'row' }, [
                    button(
                        '保存',
                        function () {
                            send({ type: 'qr', action: 'save' });
                        },
                        'primary',
                        { action: 'save' }
                    ),
                    el('a', { href: src, download: 'morvane-code.png', class: 'button', text: '下载' }),
                ]),
                s.saved ? el('p', { class: 'label', text: s.saved.text }) : null,
            ]),
        ]);
    }
    function otherScreen(s) {
        var body = el('div', { class: 'pagebox' });
        frameFor(s.view, body);
        return el('section', { class: 'other' }, [
            header(s.title || s.pageTitle || s.name, closeButton()),
            body,
            s.toolbar ? toolbar(s) : null,
        ]);
    }
    function updateInput(node, s) {
        var field = node.querySelector('input.digits');
        if (field.value !== s.text) field.value = s.text;
        node.querySelector('.label').textContent = s.label;
    }
    var openList = function (which) {
        return function () {
            send({ type: 'my', open: which });
        };
    };
    MorvaneScreens.register('camera', { draw: cameraScreen });
    MorvaneScreens.register('result', { draw: resultScreen, framed: true });
    MorvaneScreens.register('help', { draw: helpScreen, update: function () {} });
    MorvaneScreens.register('input', { draw: inputScreen, update: updateInput });
    MorvaneScreens.register('decode', { draw: decodeScreen });
    MorvaneScreens.register('list', {
        draw: listScreen,
        entries: {
            my: [
                function () {
                    return button('我的历史', openList('history'), '', { entry: 'history' });
                },
                function () {
                    return button('我的收藏', openList('favourites'), '', { entry: 'favourites' });
                },
            ],
        },
    });
    MorvaneScreens.register('qr', { draw: qrScreen });
    MorvaneScreens.register('web', { draw: otherScreen, framed: true });
    MorvaneScreens.register('other', { draw: otherScreen });

    // What the drawings of every file are given.
    var KIT = {
        send: send,
        el: el,
        button: button,
        header: header,
        closeButton: closeButton,
        frameFor: function (view, holder) {
            return frameFor(view, holder);
        },
        toast: function (text) {
            toast(text);
        },
        state: function () {
            return state;
        },
    };
    function drawing(kind) {
        return drawings[kind] || drawings.other;
    }
    // The buttons of a tab that open registered screens.
    function entries(tab) {
        var out = [];
        kinds.forEach(function (kind) {
            ((drawings[kind].entries || {})[tab] || []).forEach(function (entry) {
                out.push(entry(KIT));
            });
        });
        return out;
    }

    // ---- the tab screens ----
    function myTab() {
        return el('section', { class: 'tab my' }, [header('我的'), el('div', { class: 'menu-list' }, entries('my'))]);
    }
    function makeForm(row) {
        var kind = state.makeKinds[row];
        var inputs = {};
        var fields = kind.fields.map(function (f) {
            var input =
                f.type === 'textarea'
                    ? el('textarea', { name: f.id })
                    : el('input', { name: f.id, type: f.type === 'text' ? 'text' : f.type });
            if (f.max) input.maxLength = f.max;
            inputs[f.id] = input;
            return el('label', {}, [el('span', { text: f.label }), input]);
        });
        var make = function () {
            var values = {};
            Object.keys(inputs).forEach(function (k) {
                values[k] = inputs[k].value;
            });
            send({ type: 'make', row: row, fields: values }).then(function (r) {
                lastAnswer = r;
            });
        };
        return el('section', { class: 'tab makeform' }, [
            header(
                kind.title,
                button(
                    '返回',
                    function () {
                        openForm = null;
                        draw();
                    },
                    'back'
                )
            ),
            el('div', { class: 'form' }, fields.concat([button('生成', make, 'primary', { action: 'make' })])),
        ]);
    }
    function moreTab() {
        if (openForm !== null) return makeForm(openForm);
        var settings = state.settings;
        var toggle = function (key, label) {
            var box = el('input', { type: 'checkbox', name: key });
            box.checked = settings[key];
            box.addEventListener('change', function () {
                var m = { type: 'more', action: 'settings' };
                m[key] = box.checked;
                send(m);
            });
            return el('label', { class: 'switch' }, [el('span', { text: label }), box]);
        };
        return el('section', { class: 'tab more' }, [
            header('更多'),
            el(
                'div',
                { class: 'menu-list' },
                [el('h2', { text: '生成二维码' })]
                    .concat(
                        state.makeKinds.map(function (k, i) {
                            return button(
                                k.title,
                                function () {
                                    openForm = i;
                                    draw();
                                },
                                '',
                                { make: k.key }
                            );
                        })
                    )
                    .concat([
                        el('h2', { text: '设置' }),
                        toggle('ring', '响铃'),
                        toggle('vibrate', '震动'),
                        el('h2', { text: '帮助' }),
                        button('H码帮助', function () {
                            send({ type: 'more', action: 'help', kind: 1 });
                        }),
                        button('识图帮助', function () {
                            send({ type: 'more', action: 'help', kind: 2 });
                        }),
                        button(
                            '检查更新',
                            function () {
                                send({ type: 'more', action: 'version' });
                            },
                            '',
                            { entry: 'version' }
                        ),
                    ])
                    .concat(entries('more'))
            ),
        ]);
    }

    // ---- drawing ----
    var screensNode = document.getElementById('screens');
    var tabNode = document.getElementById('tabview');
    var tabbar = document.getElementById('tabbar');
    tabbar.addEventListener('click', function (e) {
        var b = e.target.closest('button[data-tab]');
        if (b) {
            openForm = null;
            send({ type: 'tab', index: Number(b.dataset.tab) });
        }
    });
    // The shown screen is kept while it stays on top: a page frame must not be moved in
    // the document (that would load its page again), and a field being typed in keeps
    // its focus. Screens with a frame or a field are updated in place.
    var shown = null; // { id, key, node, tabKey }
    var covered = {}; // screen id -> a shown screen with a page frame, hidden under the top
    function updateFramed(node, s) {
        var fresh = drawing(s.kind).draw(s, KIT);
        node.replaceChild(fresh.firstChild, node.firstChild);
        var box = node.querySelector('.pagebox');
        var f = s.view && s.view.src !== null && views[s.view.id];
        if (f && f.parentNode === box) ensureFrame(s.view);
        else if (s.view) {
            box.textContent = '';
            frameFor(s.view, box);
        }
    }
    // How a shown screen of a kind is brought up to a new description; null: drawn again.
    function updater(kind) {
        var d = drawing(kind);
        return d.update
            ? function (node, s) {
                  d.update(node, s, KIT);
              }
            : d.framed
              ? updateFramed
              : null;
    }
    function draw() {
        if (!state) return;
        var screens = state.screens;
        var top = screens[screens.length - 1];
        Object.keys(views).forEach(function (id) {
            var alive = screens.some(function (s) {
                return s.view && s.view.id === Number(id);
            });
            if (!alive) delete views[id];
        });
        // A page covered by a screen presented over it (a page's camera, say) stays in the
        // document, hidden, so its frame keeps its page and hears its callback later.
        if (
            shown &&
            (!top || shown.id !== top.id) &&
            shown.node.querySelector('iframe.page') &&
            screens.some(function (s) {
                return s.id === shown.id;
            })
        ) {
            shown.node.hidden = true;
            covered[shown.id] = shown;
            shown = null;
        }
        Object.keys(covered).forEach(function (id) {
            if (
                !screens.some(function (s) {
                    return s.id === Number(id);
                })
            ) {
                covered[id].node.remove();
                delete covered[id];
            }
        });
        var clear = function () {
            Array.prototype.slice.call(screensNode.children).forEach(function (n) {
                if (n.hidden !== true) n.remove();
            });
        };
        if (!top) {
            clear();
            shown = null;
        } else {
            var key = JSON.stringify(top);
            if ((!shown || shown.id !== top.id) && covered[top.id]) {
                clear();
                shown = covered[top.id];
                delete covered[top.id];
                shown.node.hidden = false;
            }
            if (!shown || shown.id !== top.id || (shown.key !== key && !updater(top.kind))) {
                clear();
                var node = drawing(top.kind).draw(top, KIT);
                node.dataset.screen = top.name;
                screensNode.appendChild(node);
                shown = { id: top.id, key: key, node: node };
            } else if (shown.key !== key) {
                updater(top.kind)(shown.node, top);
                shown.key = key;
            }
        }
        var tabKey = top
            ? ''
            : JSON.stringify([
                  state.tab,
                  openForm,
                  state.settings,
                  state.installing,
                  state.installProgress,
                  state.messages,
              ]);
        if (tabNode.dataset.key !== tabKey) {
            tabNode.dataset.key = tabKey;
            tabNode.textContent = '';
            if (!top) {
                if (state.tab === 0) tabNode.appendChild(myTab());
                else if (state.tab === 2) tabNode.appendChild(moreTab());
                else
                    tabNode.appendChild(
                        el('section', { class: 'tab loading' }, [
                            el('p', {
                                text: state.installing
                                    ? '已加载' + Math.round(state.installProgress * 100) + '%'
                                    : '正在加载...',
                            }),
                        ])
                    );
            }
        }
        tabbar.hidden = !!top || state.tabBarHidden;
        Array.prototype.forEach.call(tabbar.children, function (b) {
            b.classList.toggle('sel', Number(b.dataset.tab) === state.tab);
        });
        var camShown = top && top.kind === 'camera';
        if (camShown && top.running) startCamera();
        else stopCamera();
        drawDialogs();
        drawProgress();
        document.body.dataset.screen = top
            ? top.name
            : state.tab === 0
              ? 'MyViewController'
              : state.tab === 2
                ? 'MoreViewController'
                : 'none';
    }
    function drawProgress() {
        var p = document.getElementById('progress');
        p.hidden = !state.progress;
        p.textContent = state.progress ? state.progress.text : '';
    }
    function drawDialogs() {
        var node = document.getElementById('dialogs');
        node.textContent = '';
        var ids = Object.keys(dialogs)
            .map(Number)
            .sort(function (a, b) {
                return a - b;
            });
        if (!ids.length) return;
        var d = dialogs[ids[ids.length - 1]];
        var answer = function (value) {
            return function () {
                delete dialogs[d.id];
                drawDialogs();
                send({ type: 'answer', id: d.id, value: value });
            };
        };
        var box = el('div', { class: 'dialog ' + d.kind, role: 'dialog' });
        box.dataset.dialog = d.id;
        if (d.title) box.appendChild(el('h2', { text: d.title }));
        if (d.message) box.appendChild(el('p', { text: d.message }));
        if (d.kind === 'alert' || d.kind === 'sheet') {
            box.appendChild(
                el(
                    'div',
                    { class: 'buttons' },
                    d.buttons.map(function (b, i) {
                        return button(b, answer(i), '', { index: i });
                    })
                )
            );
        } else if (d.kind === 'prompt') {
            var input = el('input', { type: 'text' });
            input.value = d.initial || '';
            box.appendChild(input);
            box.appendChild(
                el('div', { class: 'buttons' }, [
                    button('取消', answer(null)),
                    button('确定', function () {
                        answer(input.value)();
                    }),
                ])
            );
        } else if (d.kind === 'pick') {
            box.appendChild(
                el(
                    'div',
                    { class: 'buttons column' },
                    d.options
                        .map(function (o, i) {
                            return button(o, answer(i), i === d.selected ? 'sel' : '');
                        })
                        .concat([button('取消', answer(null))])
                )
            );
        }
        node.appendChild(el('div', { class: 'scrim' }, [box]));
    }
    var toastTimer = null;
    function toast(text) {
        var t = document.getElementById('toast');
        t.textContent = text;
        t.hidden = false;
        clearTimeout(toastTimer);
        toastTimer = setTimeout(function () {
            t.hidden = true;
        }, 2000);
    }

    // ---- the live channel ----
    window.addEventListener('message', function (e) {
        var d = e.data;
        if (!d || d.morvane !== 'command' || typeof d.url !== 'string') return;
        var id = Object.keys(views).find(function (k) {
            return views[k].contentWindow === e.source;
        });
        if (id === undefined) return; // only the frames the shell made
        send({ type: 'command', view: Number(id), url: d.url });
    });
    // Coming back into view, or taking the focus, is the application becoming active.
    window.addEventListener('focus', function () {
        send({ type: 'active' });
    });
    document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'visible') send({ type: 'active' });
    });
    // Opened once every file has registered its screens.
    document.addEventListener('DOMContentLoaded', function () {
        new EventSource('/events?token=' + encodeURIComponent(TOKEN)).onmessage = receive;
    });
    function receive(e) {
        var m = JSON.parse(e.data);
        switch (m.t) {
            case 'state':
                state = m.state;
                dialogs = {};
                state.dialogs.forEach(function (d) {
                    dialogs[d.id] = d;
                });
                draw();
                break;
            case 'dialog':
                dialogs[m.dialog.id] = m.dialog;
                drawDialogs();
                break;
            case 'closeDialog':
                delete dialogs[m.id];
                drawDialogs();
                break;
            case 'toast':
                toast(m.text);
                break;
            case 'script':
                if (views[m.view] && views[m.view].contentWindow)
                    views[m.view].contentWindow.postMessage({ morvane: 'script', script: m.script }, '*');
                break;
            case 'camera':
                if (!m.on) stopCamera();
                break;
            case 'torch':
                setTorch(m.on);
                break;
            // The point comes in 0..1 of the landscape sensor frame, as the track takes it.
            case 'focusPoint':
                constrain({ pointsOfInterest: [{ x: m.x, y: m.y }] });
                break;
            case 'focusMode':
                constrain({ focusMode: m.mode });
                break;
            case 'sound':
                beep();
                break;
            case 'vibrate':
                // Browsers refuse vibration before the user's first tap on the page.
                if (navigator.vibrate && (!navigator.userActivation || navigator.userActivation.hasBeenActive))
                    navigator.vibrate(200);
                break;
            case 'open':
                window.open(m.url, '_blank', 'noopener');
                break;
            case 'pickPicture':
                picker.click();
                break;
            default:
                if (handlers[m.t]) handlers[m.t](m, KIT);
        }
    }
    window.morvaneShell = {
        framesSent: function () {
            return framesSent;
        },
        beeps: function () {
            return beeps;
        },
    };
})();
