/*
 * The share and shop screens of the browser shell: the microblog send screen, the
 * Tencent authorisation page, and the order list in its shop view. Drawn from what the
 * client describes; every tap goes back to it.
 */
(function () {
    'use strict';

    function framed(cls, s, kit, left) {
        var body = kit.el('div', { class: 'pagebox' });
        kit.frameFor(s.view, body);
        var node = kit.el('section', { class: cls }, [kit.header(s.title, left || kit.closeButton()), body]);
        return { node: node, body: body };
    }

    // The order list: the shop view's dark grey shows until the page paints.
    MorvaneScreens.register('shop', {
        framed: true,
        draw: function (s, kit) {
            var f = framed('shopview', s, kit);
            f.body.classList.add('shopface');
            return f.node;
        },
        entries: {
            my: [
                function (kit) {
                    return kit.button(
                        '我的订单',
                        function () {
                            kit.send({ type: 'shop', action: 'orders' });
                        },
                        '',
                        { entry: 'orders' }
                    );
                },
            ],
        },
    });
    MorvaneScreens.register('auth', {
        framed: true,
        draw: function (s, kit) {
            var f = framed(
                'authpage',
                s,
                kit,
                kit.button(
                    '关闭',
                    function () {
                        kit.send({ type: 'close' });
                    },
                    'back',
                    { action: 'close' }
                )
            );
            if (s.spinning) f.node.appendChild(kit.el('p', { class: 'spinner', text: '正在加载...' }));
            return f.node;
        },
    });

    // The send screen: the text (the send button is dimmed while it is empty), the
    // picture, and the position for a Tencent post.
    function sendControls(s, kit) {
        var tag = function (t) {
            return function () {
                kit.send({ type: 'send', action: 'button', tag: t });
            };
        };
        var send = kit.button('发送', tag(1), 'right', { send: 1 });
        send.disabled = !s.sendEnabled;
        send.style.opacity = String(s.sendAlpha);
        return kit.header(s.title, kit.button('取消', tag(0), 'back', { send: 0 }), send);
    }
    function sendScreen(s, kit) {
        var text = kit.el('textarea', { class: 'sendtext', name: 'sendtext', rows: '6' });
        text.value = s.text;
        text.addEventListener('input', function () {
            kit.send({ type: 'send', action: 'text', text: text.value });
        });
        setTimeout(function () {
            text.focus();
        }, 0);
        var where = kit.button(
            s.located ? '已添加位置' : '添加位置',
            function () {
                kit.send({ type: 'send', action: 'button', tag: 2 });
            },
            s.located ? 'sel' : '',
            { send: 2 }
        );
        return kit.el('section', { class: 'sendview' }, [
            sendControls(s, kit),
            kit.el('div', { class: 'form' }, [
                text,
                kit.el('p', { class: 'counter', text: String(s.text.length) }),
                s.png ? kit.el('img', { class: 'sendpic', src: 'data:image/png;base64,' + s.png, alt: '' }) : null,
                kit.el('div', { class: 'row' }, [
                    where,
                    s.spinning ? kit.el('span', { class: 'spinner', text: '定位中...' }) : null,
                ]),
            ]),
        ]);
    }
    // Typing keeps its field: only the bar, the counter and the position are redrawn.
    function updateSend(node, s, kit) {
        node.replaceChild(sendControls(s, kit), node.firstChild);
        var text = node.querySelector('textarea.sendtext');
        if (text.value !== s.text) text.value = s.text;
        var counter = node.querySelector('.counter');
        counter.textContent = String(s.text.length);
        counter.hidden = s.counterHidden;
        var where = node.querySelector('button[data-send="2"]');
        where.textContent = s.located ? '已添加位置' : '添加位置';
        where.classList.toggle('sel', s.located);
    }
    MorvaneScreens.register('send', { draw: sendScreen, update: updateSend });
})();
