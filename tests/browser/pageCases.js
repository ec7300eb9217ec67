'use strict';
// Sample values for every result page. Each case names the page, the scanned text
// ("raw", which fills $content$) and the values the rule's captures give its
// placeholders; "title" is the document title the page must set, "shows" texts that
// must be on screen, "onload" the commands the page sends by itself, and "actions"
// what the client reads from the command of every button (by its data-action id).

// The page turns a closing bracket into "］" and breaks "jscallback[" / "download[".
const cleaned = (s) => s.replace(/\]/g, '］').replace(/(jscallback|download)\[/gi, '$1［');
const shorten = (s, n) => {
    const t = s.replace(/\s+/g, ' ').trim();
    return t.length > n ? t.slice(0, n) + '…' : t;
};
const oneLine = (s) => s.replace(/\r\n|\r|\n/g, ' ');

function shareActions(raw, type, title, body, url, qrText) {
    const share = { key: 'share', title, body: oneLine(body) };
    if (url) share.url = url;
    return {
        qrcode: { key: 'qrcode', type, text: qrText === undefined ? raw : qrText },
        share,
        favorite: { key: 'favorite', text: cleaned(raw) },
    };
}
function recv(title, body, url) {
    const r = { key: 'share', act: 'recv', title, body: oneLine(body) };
    if (url) r.url = url;
    return r;
}

const TEXT_RULE = '^[\\s\\S]+$';
const cases = [];

// Web addresses
{
    const url = 'https://www.example.com/news/2026/12/scan?id=42&from=qr';
    const title = '网址 - www.example.com';
    const body = '我用Morvane二维码扫到一个网址：' + url;
    cases.push({
        name: 'http', page: 'http.html', raw: url, values: { url }, title, screenshot: 'http',
        shows: [url, 'www.example.com', '加密连接（https）', '扫描时间 2026-12-13'],
        onload: [recv(title, body, url)],
        actions: {
            browser: { key: 'browser', content: url },
            innerBrowser: { key: 'innerBrowser', content: url },
            copy: { key: 'copy', content: url },
            ...shareActions(url, 'http', title, body, url),
        },
    });
}
{
    const url = 'http://evil.example/"><script>window.__xss=1</script>]jscallback[alert(1)';
    const title = '网址 - evil.example';
    const body = '我用Morvane二维码扫到一个网址：' + cleaned(url);
    cases.push({
        name: 'http-hostile', page: 'http.html', raw: url, values: { url }, title,
        shows: ['<script>window.__xss=1</script>', '未加密连接'],
        onload: [recv(title, body, cleaned(url))],
        actions: {
            browser: { key: 'browser', content: cleaned(url) },
            innerBrowser: { key: 'innerBrowser', content: cleaned(url) },
            copy: { key: 'copy', content: cleaned(url) },
            ...shareActions(url, 'http', title, body, cleaned(url)),
        },
    });
}

// Telephone and short messages
{
    const raw = 'TEL:+86 10 8888-6666', tel = '+86 10 8888-6666';
    const title = '电话 ' + tel, body = '我用Morvane二维码扫到一个电话号码：' + tel;
    cases.push({
        name: 'tel', page: 'tel.html', raw, values: { tel }, title, shows: [tel],
        onload: [recv(title, body)],
        actions: {
            tel: { key: 'tel', content: tel },
            sms: { key: 'sms', to: tel, body: '' },
            copy: { key: 'copy', content: tel },
            addcontact: { key: 'addcontact', json: { card_tel: tel } },
            ...shareActions(raw, 'tel', title, body),
        },
    });
}
{
    const raw = 'SMSTO:10086:查询余额 & 流量\n谢谢', number = '10086', text = '查询余额 & 流量\n谢谢';
    const title = '短信 10086', body = '我用Morvane二维码扫到一条短信，号码：10086，内容：' + text;
    cases.push({
        name: 'smsto', page: 'sms.html', raw, values: { number, smsbody: text }, title, shows: ['10086', '查询余额 & 流量'],
        onload: [recv(title, body)],
        actions: {
            sms: { key: 'sms', to: number, body: text },
            tel: { key: 'tel', content: number },
            copy: { key: 'copy', content: text },
            ...shareActions(raw, 'sms', title, body),
        },
    });
}
{
    const raw = 'sms:10086?body=hello%20world';
    const title = '短信 10086', body = '我用Morvane二维码扫到一条短信，号码：10086，内容：hello world';
    cases.push({
        name: 'sms-uri', page: 'sms.html', raw, values: { number: '10086', smsbody: 'hello%20world' }, title,
        shows: ['hello world'],
        onload: [recv(title, body)],
        actions: {
            sms: { key: 'sms', to: '10086', body: 'hello world' },
            tel: { key: 'tel', content: '10086' },
            copy: { key: 'copy', content: 'hello world' },
            ...shareActions(raw, 'sms', title, body),
        },
    });
}

// E-mail
{
    const raw = 'mailto:info@example.com?subject=Hello%20there&body=Line1%0ALine2';
    const title = '邮箱 info@example.com', body = '我用Morvane二维码扫到一个邮箱地址：info@example.com';
    cases.push({
        name: 'mailto', page: 'email.html', raw,
        values: { to: 'info@example.com', subject: 'Hello%20there', mailbody: 'Line1%0ALine2' }, title,
        shows: ['info@example.com', 'Hello there', 'Line1\nLine2'],
        onload: [recv(title, body)],
        actions: {
            mailto: { key: 'mailto', to: 'info@example.com', subject: 'Hello there', body: 'Line1<br>Line2' },
            copy: { key: 'copy', content: 'info@example.com' },
            addcontact: { key: 'addcontact', json: { card_email: 'info@example.com' } },
            ...shareActions(raw, 'email', title, body),
        },
    });
}
{
    const raw = 'MATMSG:TO:sales@example.cn;SUB:报价 <急>;BODY:请回复\\; 谢谢 & 再见;;';
    const title = '邮箱 sales@example.cn', body = '我用Morvane二维码扫到一个邮箱地址：sales@example.cn';
    cases.push({
        name: 'matmsg', page: 'email.html', raw,
        values: { to: 'sales@example.cn', subject: '报价 <急>', mailbody: '请回复\\; 谢谢 & 再见' }, title,
        shows: ['报价 <急>', '请回复; 谢谢 & 再见'],
        onload: [recv(title, body)],
        actions: {
            mailto: { key: 'mailto', to: 'sales@example.cn', subject: '报价 <急>', body: '请回复; 谢谢 &amp; 再见' },
            copy: { key: 'copy', content: 'sales@example.cn' },
            addcontact: { key: 'addcontact', json: { card_email: 'sales@example.cn' } },
            ...shareActions(raw, 'email', title, body),
        },
    });
}

// Wi-Fi
{
    const raw = 'WIFI:T:WPA;S:Morvane\\;Guest;P:p@ss&word"1;H:true;;';
    const title = 'WIFI Morvane;Guest', body = '我用Morvane二维码扫到一个WIFI网络：Morvane;Guest';
    cases.push({
        name: 'wifi', page: 'wifi.html', raw,
        values: { ssid: 'Morvane\\;Guest', auth: 'WPA', password: 'p@ss&word"1', hidden: 'true' }, title,
        shows: ['Morvane;Guest', 'WPA/WPA2', 'p@ss&word"1', '隐藏网络'],
        onload: [recv(title, body)],
        actions: {
            copyPassword: { key: 'copy', content: 'p@ss&word"1' },
            copySsid: { key: 'copy', content: 'Morvane;Guest' },
            ...shareActions(raw, 'wifi', title, body),
        },
    });
}

// Business cards
{
    const raw = 'MECARD:N:张伟;ORG:墨文科技有限公司;TIL:产品经理;TEL:13800138000;URL:http://www.morvane.example;' +
        'EMAIL:zhangwei@morvane.example;ADR:北京市海淀区中关村大街1号;NOTE:QQ:12345678;;';
    const title = '名片 张伟', body = '我用Morvane二维码扫到一张名片：张伟，墨文科技有限公司，13800138000';
    cases.push({
        name: 'namecard', page: 'namecard.html', raw, screenshot: 'namecard',
        values: {
            name: '张伟', company: '墨文科技有限公司', title: '产品经理', mobile: '13800138000', url: 'http://www.morvane.example',
            email: 'zhangwei@morvane.example', address: '北京市海淀区中关村大街1号', note: 'QQ:12345678',
        },
        title, shows: ['张伟', '产品经理', '墨文科技有限公司', '13800138000', '北京市海淀区中关村大街1号', 'QQ:12345678'],
        onload: [recv(title, body)],
        actions: {
            addcontact: { key: 'addcontact', text: raw },
            tel: { key: 'tel', content: '13800138000' },
            sms: { key: 'sms', to: '13800138000', body: '' },
            mailto: { key: 'mailto', to: 'zhangwei@morvane.example' },
            browser: { key: 'browser', content: 'http://www.morvane.example' },
            ...shareActions(raw, 'namecard', title, body),
        },
    });
}
{
    const name = '<img src=x onerror="window.__xss=1">Bob';
    const raw = 'BEGIN:VCARD\nVERSION:3.0\nFN:' + name + '\nORG:Acme;R&D\nTEL;TYPE=CELL:+1 555 0100\n' +
        'EMAIL:bob@acme.example\nADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\nEND:VCARD';
    const title = '名片 ' + name, body = '我用Morvane二维码扫到一张名片：' + name + '，Acme R&D，+1 555 0100';
    cases.push({
        name: 'vcard-hostile', page: 'namecard.html', raw,
        values: {
            name, company: 'Acme;R&D', mobile: '+1 555 0100', email: 'bob@acme.example',
            address: '1 Main St;Springfield;IL;62701;USA', zip: '62701',
        },
        title, shows: [name, 'Acme R&D', '1 Main St Springfield IL 62701 USA', '62701'],
        onload: [recv(title, body)],
        actions: {
            addcontact: { key: 'addcontact', text: raw },
            tel: { key: 'tel', content: '+1 555 0100' },
            sms: { key: 'sms', to: '+1 555 0100', body: '' },
            mailto: { key: 'mailto', to: 'bob@acme.example' },
            ...shareActions(raw, 'namecard', title, body),
        },
    });
}

// Calendar event and map position
{
    const raw = 'BEGIN:VEVENT\r\nSUMMARY:项目评审会\r\nDTSTART:20261215T093000\r\nDTEND:20261215T113000\r\n' +
        'LOCATION:3号会议室\r\nDESCRIPTION:请带上电脑\r\nEND:VEVENT';
    const text = '项目评审会\n开始：2026-12-15 09:30\n结束：2026-12-15 11:30\n地点：3号会议室\n说明：请带上电脑';
    const title = '日程 项目评审会', body = '我用Morvane二维码扫到一个日程：' + text.replace(/\n/g, '，');
    cases.push({
        name: 'schedule', page: 'schedule.html', raw,
        values: { summary: '项目评审会', start: '20261215T093000', end: '20261215T113000', location: '3号会议室', description: '请带上电脑' },
        title, shows: ['项目评审会', '2026-12-15 09:30', '2026-12-15 11:30', '3号会议室'],
        onload: [recv(title, body)],
        actions: { copy: { key: 'copy', content: text }, ...shareActions(raw, 'schedule', title, body) },
    });
}
{
    const raw = 'geo:39.9087,116.3975?q=天安门';
    const title = '地图 天安门', body = '我用Morvane二维码扫到一个地理位置：天安门 39.9087,116.3975';
    cases.push({
        name: 'map', page: 'map.html', raw, values: { lat: '39.9087', lng: '116.3975' }, title, shows: ['天安门', '39.9087'],
        onload: [recv(title, body)],
        actions: {
            map: { key: 'map', content: '39.9087,116.3975' },
            copy: { key: 'copy', content: '39.9087,116.3975' },
            ...shareActions(raw, 'map', title, body),
        },
    });
}
{
    const raw = 'geo:123,456';
    const title = '地图 123,456', body = '我用Morvane二维码扫到一个地理位置：123,456';
    cases.push({
        name: 'map-out-of-range', page: 'map.html', raw, values: { lat: '123', lng: '456' }, title, shows: ['坐标超出范围'],
        onload: [recv(title, body)],
        actions: { copy: { key: 'copy', content: '123,456' }, ...shareActions(raw, 'map', title, body) },
    });
}

// Text
{
    const raw = 'Hello <script>window.__xss=1</script> "quoted" \'single\' [brackets] ]jscallback[alert(1)] 100% %ZZ %E4%B8' +
        '\nsecond line &lt;b&gt;';
    const title = '文本 ' + shorten(raw, 20), body = '我用Morvane二维码扫到一段文本：' + shorten(raw, 100);
    cases.push({
        name: 'text-hostile', page: 'text.html', raw, values: {}, rule: TEXT_RULE, title,
        shows: ['<script>window.__xss=1</script>', '100% %ZZ %E4%B8', 'second line &lt;b&gt;'],
        onload: [recv(title, cleaned(body))],
        actions: {
            copy: { key: 'copy', content: cleaned(raw) },
            ...shareActions(raw, 'text', title, cleaned(body)),
        },
    });
}
{
    const raw = 'x'.repeat(4000);
    const title = '文本 ' + shorten(raw, 20), body = '我用Morvane二维码扫到一段文本：' + shorten(raw, 100);
    cases.push({
        name: 'text-long', page: 'text.html', raw, values: {}, rule: TEXT_RULE, title, shows: ['4000'],
        onload: [recv(title, body)],
        actions: { copy: { key: 'copy', content: raw }, ...shareActions(raw, 'text', title, body) },
    });
}
{
    const raw = 'www.example.com/shop';
    const title = '文本 ' + raw, body = '我用Morvane二维码扫到一段文本：' + raw;
    cases.push({
        name: 'text-host-name', page: 'text.html', raw, values: {}, rule: TEXT_RULE, title, shows: [raw],
        onload: [recv(title, body)],
        actions: {
            copy: { key: 'copy', content: raw },
            browser: { key: 'browser', content: raw },
            ...shareActions(raw, 'text', title, body),
        },
    });
}
{
    const raw = 'H*CPC*会员卡 No.8848', hc = '会员卡 No.8848';
    const title = 'H码 ' + hc, body = '我用Morvane二维码扫到一段文本：' + hc;
    cases.push({
        name: 'hcode', page: 'text.html', raw, values: { hc }, rule: '^H\\*CPC\\*([\\s\\S]*)$', title, shows: ['H码内容', hc],
        onload: [recv(title, body)],
        actions: { copy: { key: 'copy', content: hc }, ...shareActions(raw, 'text', title, body, null, hc) },
    });
}

// Editable codes: the page fetches the content, the test answers as the client would.
{
    const raw = 'ZQ_DV_Ab12Cd34';
    const content = { type: 2, uuid: raw, content: 'https://m.example.com/p?a=1]&b=<2>' };
    const title = 'Dovi Ab12Cd34', body = '我用Morvane二维码扫到一个Dovi码：' + content.content;
    const request = {
        key: 'request', content: 'http://127.0.0.1:8418/loganal/dovi/content.action?uuid=ZQ_DV_Ab12Cd34',
        callback: 'morvaneDoviLoaded',
    };
    cases.push({
        name: 'dovi', page: 'dovi.html', raw, values: { dvid: 'Ab12Cd34' }, title,
        onload: [request],
        answer: { fn: 'morvaneDoviLoaded', text: JSON.stringify(content) },
        afterAnswer: [recv(title, cleaned(body))],
        shows: ['网址', 'https://m.example.com/p?a=1]&b=<2>'],
        actions: {
            dovi: { key: 'dovi', json: content },
            browser: { key: 'browser', content: cleaned(content.content) },
            ...shareActions(raw, 'dovi', title, cleaned(body)),
        },
    });
    cases.push({
        name: 'dovi-unreachable', page: 'dovi.html', raw, values: { dvid: 'Ab12Cd34' }, title: 'Dovi Ab12Cd34',
        onload: [request],
        answer: { fn: 'morvaneDoviLoaded', text: '' },
        afterAnswer: [recv('Dovi Ab12Cd34', '我用Morvane二维码扫到一个Dovi码')],
        shows: ['内容获取失败'],
        actions: {
            dovi: { key: 'dovi', json: {} },
            ...shareActions(raw, 'dovi', 'Dovi Ab12Cd34', '我用Morvane二维码扫到一个Dovi码'),
            reload: request, // last: it starts a new fetch and the page shows its loading state again
        },
    });
}

// Linear barcodes
{
    const isbn = '9787111213826', title = '书籍 ISBN ' + isbn, body = '我用Morvane二维码扫到一本书，ISBN：' + isbn;
    cases.push({
        name: 'book', page: 'book.html', raw: isbn, values: { isbn }, title, shows: [isbn, '校验位正确'],
        onload: [recv(title, body)],
        actions: {
            search: { key: 'search', fields: ['', isbn, 'book', '书籍'] },
            copy: { key: 'copy', content: isbn },
            ...shareActions(isbn, 'book', title, body),
        },
    });
}
{
    const code = '9771234567003', title = '杂志 ISSN 1234-5679', body = '我用Morvane二维码扫到一本杂志，ISSN：1234-5679';
    cases.push({
        name: 'magazine', page: 'magazine.html', raw: code, values: { issn: '1234567', code }, title,
        shows: ['1234-5679', code],
        onload: [recv(title, body)],
        actions: {
            search: { key: 'search', fields: ['', code, 'magazine', '杂志'] },
            copy: { key: 'copy', content: '1234-5679' },
            ...shareActions(code, 'magazine', title, body),
        },
    });
}
for (const [name, code, shows] of [
    ['product', '6901234567892', ['EAN-13', '校验位正确', '中国']],
    ['product-ean8', '96385074', ['EAN-8', '校验位正确']],
    ['product-bad-check', '6901234567891', ['校验位有误']],
    ['product-other', 'ABC-<b>123</b>', ['ABC-<b>123</b>']],
]) {
    const title = '商品 ' + code, body = '我用Morvane二维码扫到一个商品，条码：' + code;
    cases.push({
        name, page: 'product.html', raw: code, values: { code }, title, shows: [code, ...shows],
        screenshot: name === 'product' ? 'product' : undefined,
        onload: [recv(title, body)],
        actions: {
            search: { key: 'search', fields: ['', code, 'product', '商品'] },
            copy: { key: 'copy', content: code },
            ...shareActions(code, 'product', title, body),
        },
    });
}

// The page for a text no rule knows: "?text=" and the text, encoded like every value, or
// (should a client append it as it is) everything after "?text=".
for (const [name, unencoded] of [['no-rule', false], ['no-rule-unencoded', true]]) {
    const raw = 'odd text # with & and <b>bold</b> 100% done';
    const title = '扫描结果 ' + shorten(raw, 20), body = '我用Morvane二维码扫到一段内容：' + raw;
    cases.push({
        name, page: 'text.html', raw, template: '$wap$/text.html?text=$text$', values: { text: raw },
        unencoded, title, shows: [raw, '未能识别的内容'],
        onload: [recv(title, body)],
        actions: { copy: { key: 'copy', content: raw }, ...shareActions(raw, 'text', title, body) },
    });
}

// Help pages: no values, no actions.
cases.push({ name: 'help-hcode', page: 'H_01_help.html', title: 'H码扫描帮助', shows: ['扫描步骤'], onload: [], actions: {} });
cases.push({ name: 'help-image', page: '02_help.html', title: '图像识别帮助', shows: ['使用步骤'], onload: [], actions: {} });

module.exports = { cases, cleaned };
