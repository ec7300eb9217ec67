/*
 * The personal screens of the browser shell: the business card and its editor, the
 * messages with their unread mark, the feedback list and form, and a new contact waiting
 * to be stored. They draw what the client describes and send back taps; the client
 * decides everything.
 */
(function () {
    'use strict';

    function act(kit, type, action, extra) {
        return function () {
            kit.send(Object.assign({ type: type, action: action }, extra || {}));
        };
    }
    // Styles go through the element's style object: the page's policy refuses style attributes.
    function styled(node, css) {
        node.style.cssText = css;
        return node;
    }
    function back(kit, type) {
        return kit.button('返回', act(kit, type, 'back'), 'back', { action: 'close' });
    }

    // ---- the business card ----
    function card(s, kit) {
        var el = kit.el;
        var body = s.hasCard
            ? [
                  styled(el('p', { class: 'card-first', text: s.first }), 'white-space:pre'),
                  el('p', { class: 'card-second', text: s.second }),
                  el('pre', { class: 'card-third', text: s.third }),
                  s.png
                      ? el('img', { class: 'code', src: 'data:image/png;base64,' + s.png, alt: s.text })
                      : el('p', { text: '生成失败' }),
              ]
            : [el('p', { class: 'empty', text: '您还没有创建自己的二维码名片' })];
        return el('section', { class: 'card' }, [
            kit.header(
                '我的名片',
                back(kit, 'card'),
                kit.button('编辑', act(kit, 'card', 'edit'), '', { action: 'edit' })
            ),
            el(
                'div',
                { class: 'form' },
                body.concat([
                    el('div', { class: 'row' }, [
                        kit.button('删除', act(kit, 'card', 'delete'), '', { action: 'delete' }),
                    ]),
                ])
            ),
        ]);
    }
    MorvaneScreens.register('card', {
        draw: card,
        entries: {
            my: [
                function (kit) {
                    return kit.button('我的名片', act(kit, 'card', 'open'), '', { entry: 'card' });
                },
            ],
        },
    });
    var FIELD_LABELS = {
        name: '姓名',
        job: '职位',
        phone: '电话',
        company: '',
        address: '地址',
        email: '邮箱',
        weibo: '微博',
        qq: '',
        url: '网址',
    };
    function cardEditor(s, kit) {
        var el = kit.el;
        var inputs = {};
        var values = function () {
            var v = {};
            Object.keys(inputs).forEach(function (k) {
                v[k] = inputs[k].value;
            });
            return v;
        };
        var withFields = function (action) {
            return function () {
                kit.send({ type: 'card', action: action, fields: values() });
            };
        };
        var rows = s.fields.map(function (f) {
            var input = el('input', { type: f.id === 'email' ? 'email' : 'text', name: f.id });
            input.value = f.value;
            inputs[f.id] = input;
            var label =
                f.id === 'company'
                    ? kit.button(s.identityKind, withFields('identity'), 'kind', { kind: 'identity' })
                    : f.id === 'qq'
                      ? kit.button(s.noteKind, withFields('note'), 'kind', { kind: 'note' })
                      : el('span', { text: FIELD_LABELS[f.id] });
            return el('label', {}, [label, input]);
        });
        return el('section', { class: 'cardeditor' }, [
            kit.header(
                '编辑名片',
                kit.button('返回', act(kit, 'card', 'back'), 'back', { action: 'close' }),
                kit.button('完成', withFields('save'), '', { action: 'save' })
            ),
            el('div', { class: 'form' }, rows),
        ]);
    }
    MorvaneScreens.register('cardEditor', { draw: cardEditor });

    // ---- messages ----
    function messages(s, kit) {
        var el = kit.el;
        var sections = s.sections.map(function (sec, si) {
            return el(
                'div',
                { class: 'section' },
                [el('h2', { text: sec.date })].concat(
                    sec.messages.map(function (m, ri) {
                        var open = el(
                            'button',
                            {
                                class: 'open' + (m.read ? '' : ' unread'),
                                onclick: act(kit, 'messages', 'read', { section: si, row: ri }),
                            },
                            [
                                styled(
                                    el('span', { class: 'mark', text: m.read ? '' : '●' }),
                                    'color:#e33;margin-right:4px'
                                ),
                                el('span', { class: 'summary', text: m.title || m.content }),
                                el('span', { class: 'time', text: m.time }),
                            ]
                        );
                        open.dataset.message = m.id;
                        return el('div', { class: 'record' }, [
                            open,
                            s.editing
                                ? kit.button('删除', act(kit, 'messages', 'delete', { section: si, row: ri }), 'delete')
                                : null,
                        ]);
                    })
                )
            );
        });
        return el('section', { class: 'list messages' }, [
            kit.header(
                s.title,
                back(kit, 'messages'),
                s.edit.hidden ? null : kit.button(s.edit.title, act(kit, 'messages', 'edit'), '', { action: 'edit' })
            ),
            el(
                'div',
                { class: 'records' },
                sections.length ? sections : [el('p', { class: 'empty', text: '没有消息' })]
            ),
        ]);
    }
    function messagesEntry(kit) {
        var m = (kit.state() || {}).messages || { unread: 0 };
        var b = kit.button('我的消息', act(kit, 'messages', 'open'), m.unread > 0 ? 'new' : '', {
            entry: 'messages',
            image: m.image || '',
        });
        if (m.unread > 0)
            b.appendChild(
                styled(
                    kit.el('span', { class: 'badge', text: String(m.unread) }),
                    'background:#e33;color:#fff;border-radius:9px;padding:0 6px;margin-left:6px'
                )
            );
        return b;
    }
    MorvaneScreens.register('messages', { draw: messages, entries: { my: [messagesEntry] } });

    // ---- feedback ----
    function feedback(s, kit) {
        var el = kit.el;
        var entries = s.entries.map(function (e) {
            return el('div', { class: 'record feedback-entry' }, [
                el('p', { class: 'kind', text: e.category }),
                el('p', { class: 'summary', text: e.content }),
                el('p', { class: 'time', text: e.time }),
                e.answer ? el('p', { class: 'answer', text: '回复: ' + e.answer }) : null,
            ]);
        });
        return el('section', { class: 'list feedback' }, [
            kit.header(
                '意见反馈',
                back(kit, 'feedback'),
                kit.button('写反馈', act(kit, 'feedback', 'write'), '', { action: 'write' })
            ),
            el(
                'div',
                { class: 'records' },
                entries.length ? entries : [el('p', { class: 'empty', text: s.loading ? '正在加载中...' : '没有反馈' })]
            ),
            s.hasMore
                ? kit.button('上拉即可显示更多...', act(kit, 'feedback', 'more'), 'more', { action: 'more' })
                : null,
        ]);
    }
    MorvaneScreens.register('feedback', {
        draw: feedback,
        entries: {
            more: [
                function (kit) {
                    return kit.el('h2', { text: '反馈' });
                },
                function (kit) {
                    return kit.button('意见反馈', act(kit, 'feedback', 'open'), '', { entry: 'feedback' });
                },
                function (kit) {
                    return kit.button('去Appstore评分', act(kit, 'feedback', 'rate'), '', { entry: 'rate' });
                },
            ],
        },
    });
    function feedbackEdit(s, kit) {
        var el = kit.el;
        var chosen = s.category;
        var cats = s.categories.map(function (c, i) {
            var box = el('input', { type: 'radio', name: 'category', value: String(i + 1) });
            box.checked = chosen === i + 1;
            return el('label', { class: 'switch' }, [el('span', { text: c }), box]);
        });
        var text = el('textarea', { name: 'text' });
        text.value = s.text;
        var contact = el('input', { type: 'text', name: 'contact', placeholder: '手机号/QQ/邮箱' });
        contact.value = s.contact;
        var send = function () {
            var picked = document.querySelector('input[name="category"]:checked');
            kit.send({
                type: 'feedback',
                action: 'send',
                category: picked ? Number(picked.value) : 0,
                text: text.value,
                contact: contact.value,
            });
        };
        return el('section', { class: 'feedbackedit' }, [
            kit.header('意见反馈', back(kit, 'feedback'), kit.button('提交', send, '', { action: 'send' })),
            el('div', { class: 'form' }, cats.concat([text, contact])),
        ]);
    }
    MorvaneScreens.register('feedbackEdit', { draw: feedbackEdit });

    // ---- a new contact: the dialog over it stores or drops it ----
    MorvaneScreens.register('contact', {
        draw: function (s, kit) {
            return kit.el('section', { class: 'contact' }, [
                kit.header(s.title),
                kit.el('div', { class: 'form' }, [
                    kit.el('p', { class: 'label', text: s.person }),
                    kit.el('pre', { class: 'card-third', text: s.card }),
                ]),
            ]);
        },
    });
})();
