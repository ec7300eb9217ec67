-- The seed rule set. Rules of one code type are tried in descending _order and the
-- first whose pattern matches anywhere in the text wins (case-insensitive), so the
-- specific rules stand above the catch-alls. The shop rule that the install adds has
-- _order 1: every rule here is above it except the two catch-alls (0).
--
-- Page templates start with "$wap$" (the resource root of the cache in use). A rule's
-- capture groups fill its replacement names, HTML-escaped and percent-encoded, so a
-- page reads each value back with a percent-decode followed by an HTML unescape.
-- Every local page also gets "date" ($time$, the scan date) and "raw" ($content$, the
-- whole scanned text) for its copy, share, favourite and QR-code actions.
--
-- Replacement names never reuse the fixed placeholders ($result$, $content$, $wap$,
-- $time$, $text$ ...). The one exception is the card's "$title$" (the job title): the
-- name-card parser reads the card fields by these names, and the card rule's summary
-- does not ask for the page title.

INSERT INTO RegularContentDB (_idStr,_regex,_ifHasChildRegex,_htmlContent,_ifHasChildHtml,_type_en,_type_ch,_version,_summary,_htmlURL,_order,_codetype,_sortNumber,_sharetext) VALUES
-- Marketing codes: the service code after ZQ_M_ refines the kind; the page lives on the secure page host.
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a20','ZQ_M_[A-Za-z0-9]{2}[A-Za-z0-9]+',0,'$zqsechost$/loganal/m/scan.action?code=$content$&imei=$imei$&phonetype=$phonetype$&appversion=$appversion$&network=$network$&lng=$longitude$&lat=$latitude$',0,'KMSType','网址',1,'$title$','',1000,'qrcode','20','我用Morvane二维码扫到一个活动'),
-- Editable codes: the page fetches the current content from the service and offers the editor.
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a21','^ZQ_DV_([A-Za-z0-9]{4,64})$',0,'$wap$/dovi.html?id=$dvid$&host=$zqsechost$&date=$time$&raw=$content$',0,'dovi','Dovi',1,'Dovi $dvid$','',990,'qrcode','21','我用Morvane二维码扫到一个Dovi码'),
-- H-codes arrive with the H*CPC* prefix: a web address inside opens as one, anything else as text.
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a22','^H\*CPC\*\s*(https?://\S+)\s*$',0,'$wap$/http.html?url=$url$&date=$time$&raw=$content$',0,'http','网址',1,'$url$','',980,'qrcode','22','我用Morvane二维码扫到一个网址'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a23','^H\*CPC\*([\s\S]*)$',0,'$wap$/text.html?src=hcode&text=$hc$&date=$time$&raw=$content$',0,'text','文本',1,'H码 $hc$','',970,'qrcode','23','我用Morvane二维码扫到一段文本'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a01','^\s*(https?://\S+)\s*$',0,'$wap$/http.html?url=$url$&date=$time$&raw=$content$',0,'http','网址',1,'$url$','',900,'qrcode','1','我用Morvane二维码扫到一个网址'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a24','^WIFI:',1,'$wap$/wifi.html?ssid=$ssid$&auth=$auth$&password=$password$&hidden=$hidden$&date=$time$&raw=$content$',0,'wifi','WIFI',1,'$ssid$','',860,'qrcode','24','我用Morvane二维码扫到一个WIFI网络'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a02','^tel:\s*([+0-9*#()\-. ]{3,40})$',0,'$wap$/tel.html?tel=$tel$&date=$time$&raw=$content$',0,'tel','电话',1,'$tel$','',850,'qrcode','2','我用Morvane二维码扫到一个电话号码'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a25','^sms(?:to)?:([^:?]*)(?:(?::|\?(?:[^&]*&)*?body=)([\s\S]*))?',0,'$wap$/sms.html?number=$number$&body=$smsbody$&date=$time$&raw=$content$',0,'sms','短信',1,'$number$','',845,'qrcode','25',''),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a03','^mailto:[^?\s@]+@[^?\s]+(?:\?[\s\S]*)?$',1,'$wap$/email.html?to=$to$&subject=$subject$&body=$mailbody$&date=$time$&raw=$content$',0,'email','邮箱',1,'$to$','',840,'qrcode','3','我用Morvane二维码扫到一个邮箱地址'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a26','^MATMSG:',1,'$wap$/email.html?to=$to$&subject=$subject$&body=$mailbody$&date=$time$&raw=$content$',0,'email','邮箱',1,'$to$','',835,'qrcode','26','我用Morvane二维码扫到一个邮箱地址'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^(?:MECARD:|BEGIN:VCARD)',1,'$wap$/namecard.html?name=$name$&title=$title$&company=$company$&mobile=$mobile$&phone=$phone$&fax=$fax$&email=$email$&url=$url$&address=$address$&zip=$zip$&weibo=$weibo$&nickname=$nickname$&note=$note$&date=$time$&raw=$content$',0,'namecard','名片',1,'$name$','',830,'qrcode','27','我用Morvane二维码扫到一张名片'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a28','^(?:BEGIN:VCALENDAR\r?\n[\s\S]*?)?BEGIN:VEVENT',1,'$wap$/schedule.html?summary=$summary$&start=$start$&end=$end$&location=$location$&description=$description$&date=$time$&raw=$content$',0,'schedule','日程',1,'$summary$','',820,'qrcode','28','我用Morvane二维码扫到一个日程'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a29','^geo:\s*([+-]?\d{1,3}(?:\.\d+)?)\s*,\s*([+-]?\d{1,3}(?:\.\d+)?)',0,'$wap$/map.html?lat=$lat$&lng=$lng$&date=$time$&raw=$content$',0,'map','地图',1,'$lat$,$lng$','',810,'qrcode','29','我用Morvane二维码扫到一个地理位置'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a09','^[\s\S]+$',0,'$wap$/text.html?date=$time$&raw=$content$',0,'text','文本',1,'$result$','',0,'qrcode','9','我用Morvane二维码扫到一段文本'),
-- Linear barcodes.
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a30','^(97[89]\d{10})$',0,'$wap$/book.html?isbn=$isbn$&date=$time$&raw=$content$',0,'book','书籍',1,'ISBN $isbn$','',900,'onedcode','30','我用Morvane二维码扫到一本书'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a31','^977(\d{7})\d{3}$',0,'$wap$/magazine.html?issn=$issn$&code=$code$&date=$time$&raw=$content$',0,'magazine','杂志',1,'$code$','',890,'onedcode','31','我用Morvane二维码扫到一本杂志'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a11','^(\d{13})$',0,'$wap$/product.html?code=$code$&date=$time$&raw=$content$',0,'product','商品',1,'$code$','',800,'onedcode','11','我用Morvane二维码扫到一个商品'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a32','^(\d{12})$',0,'$wap$/product.html?code=$code$&date=$time$&raw=$content$',0,'product','商品',1,'$code$','',790,'onedcode','32','我用Morvane二维码扫到一个商品'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a33','^(\d{8})$',0,'$wap$/product.html?code=$code$&date=$time$&raw=$content$',0,'product','商品',1,'$code$','',780,'onedcode','33','我用Morvane二维码扫到一个商品'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a34','^([\s\S]+)$',0,'$wap$/product.html?code=$code$&date=$time$&raw=$content$',0,'product','商品',1,'$code$','',0,'onedcode','34','我用Morvane二维码扫到一个条码');

-- Child patterns. Fields of MECARD, MATMSG and WIFI texts are "NAME:value;" with "\"
-- escaping a ";" inside a value; a field is only found where a field starts. The vCard
-- and calendar patterns read one property line each ("NAME;params:value").
INSERT INTO ChildRegexTableDB (_idStr,_regexPid,_regexContent) VALUES
-- Wi-Fi
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c01','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a24','^WIFI:(?:(?:\\.|[^;\\])*;)*?S:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c02','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a24','^WIFI:(?:(?:\\.|[^;\\])*;)*?T:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c03','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a24','^WIFI:(?:(?:\\.|[^;\\])*;)*?P:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c04','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a24','^WIFI:(?:(?:\\.|[^;\\])*;)*?H:((?:\\.|[^;\\])*)'),
-- mailto: address, then subject and body from its query
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c05','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a03','^mailto:([^?\s]+)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c06','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a03','^mailto:[^?]*\?(?:[^&]*&)*?subject=([^&]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c07','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a03','^mailto:[^?]*\?(?:[^&]*&)*?body=([^&]*)'),
-- MATMSG
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c08','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a26','^MATMSG:(?:(?:\\.|[^;\\])*;)*?TO:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c09','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a26','^MATMSG:(?:(?:\\.|[^;\\])*;)*?SUB:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c10','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a26','^MATMSG:(?:(?:\\.|[^;\\])*;)*?BODY:((?:\\.|[^;\\])*)'),
-- Business card, MECARD form (the client's own cards: N, ORG, TIL, TEL, URL, DIV, EMAIL, ADR, NOTE)
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c11','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?N:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c12','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?ORG:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c13','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?TIL:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c14','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?TEL:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c15','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?TEL:(?:\\.|[^;\\])*;(?:(?:\\.|[^;\\])*;)*?TEL:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c16','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?URL:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c17','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?DIV:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c18','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?EMAIL:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c19','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?ADR:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c20','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?NOTE:((?:\\.|[^;\\])*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c21','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^MECARD:(?:(?:\\.|[^;\\])*;)*?NICKNAME:((?:\\.|[^;\\])*)'),
-- Business card, vCard 2.1/3.0/4.0 form. The structured name N is only read when FN is missing.
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c31','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nFN(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c32','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD(?![\s\S]*\nFN[;:])[\s\S]*?\nN(?:;[^:\r\n]*)?:([^;\r\n]*(?:;[^;\r\n]+)?)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c33','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nTITLE(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c34','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nORG(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c35','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nTEL;[^:\r\n]*CELL[^:\r\n]*:(?:tel:)?([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c36','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nTEL(?![^:\r\n]*(?:CELL|FAX))(?:;[^:\r\n]*)?:(?:tel:)?([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c37','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nTEL;[^:\r\n]*FAX[^:\r\n]*:(?:tel:)?([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c38','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nEMAIL(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c39','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nURL(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c40','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nADR(?:;[^:\r\n]*)?:[^;\r\n]*;[^;\r\n]*;([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c41','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nADR(?:;[^:\r\n]*)?:(?:[^;\r\n]*;){5}([^;\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c42','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nNOTE(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c43','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nNICKNAME(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c44','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27','^BEGIN:VCARD[\s\S]*?\nX-[A-Z-]*WEIBO[A-Z-]*(?:;[^:\r\n]*)?:([^\r\n]*)'),
-- Calendar event
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c51','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a28','(?:^|\n)SUMMARY(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c52','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a28','(?:^|\n)DTSTART(?:;[^:\r\n]*)?:([0-9TZ]+)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c53','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a28','(?:^|\n)DTEND(?:;[^:\r\n]*)?:([0-9TZ]+)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c54','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a28','(?:^|\n)LOCATION(?:;[^:\r\n]*)?:([^\r\n]*)'),
('7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c55','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a28','(?:^|\n)DESCRIPTION(?:;[^:\r\n]*)?:([^\r\n]*)');

-- Replacements: owned by the rule itself, or by a child pattern when the rule has them.
INSERT INTO InsteadRegularTableDB (_idStr,_regexGroupID,_regexReplaceName,_regexPid) VALUES
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b21',1,'$dvid$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a21'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b22',1,'$url$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a22'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b23',1,'$hc$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a23'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b01',1,'$url$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a01'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b02',1,'$tel$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a02'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b25',1,'$number$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a25'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b26',2,'$smsbody$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a25'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b29',1,'$lat$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a29'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b30',2,'$lng$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a29'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b31',1,'$isbn$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a30'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b32',1,'$issn$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a31'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b33',0,'$code$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a31'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b11',1,'$code$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a11'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b34',1,'$code$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a32'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b35',1,'$code$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a33'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b36',1,'$code$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a34'),
-- Wi-Fi
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c01',1,'$ssid$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c01'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c02',1,'$auth$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c02'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c03',1,'$password$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c03'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c04',1,'$hidden$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c04'),
-- e-mail
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c05',1,'$to$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c05'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c06',1,'$subject$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c06'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c07',1,'$mailbody$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c07'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c08',1,'$to$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c08'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c09',1,'$subject$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c09'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c10',1,'$mailbody$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c10'),
-- card, MECARD
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c11',1,'$name$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c11'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c12',1,'$company$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c12'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c13',1,'$title$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c13'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c14',1,'$mobile$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c14'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c15',1,'$phone$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c15'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c16',1,'$url$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c16'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c17',1,'$weibo$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c17'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c18',1,'$email$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c18'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c19',1,'$address$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c19'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c20',1,'$note$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c20'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c21',1,'$nickname$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c21'),
-- card, vCard
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c31',1,'$name$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c31'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c32',1,'$name$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c32'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c33',1,'$title$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c33'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c34',1,'$company$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c34'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c35',1,'$mobile$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c35'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c36',1,'$phone$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c36'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c37',1,'$fax$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c37'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c38',1,'$email$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c38'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c39',1,'$url$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c39'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c40',1,'$address$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c40'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c41',1,'$zip$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c41'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c42',1,'$note$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c42'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c43',1,'$nickname$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c43'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c44',1,'$weibo$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c44'),
-- calendar event
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c51',1,'$summary$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c51'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c52',1,'$start$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c52'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c53',1,'$end$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c53'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c54',1,'$location$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c54'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5c55',1,'$description$','7c4e2a1b-5d3f-4a6e-9b8c-0e1f2a3b4c55');
