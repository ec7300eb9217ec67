-- The seed rule set: tried in descending _order, so specific rules stand above the
-- catch-alls. Pages live below the resource root "$wap$".

INSERT INTO RegularContentDB (_idStr,_regex,_ifHasChildRegex,_htmlContent,_ifHasChildHtml,_type_en,_type_ch,_version,_summary,_htmlURL,_order,_codetype,_sortNumber,_sharetext) VALUES
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a01','^(https?://\S+)$',0,'$wap$/http.html?url=$url$',0,'http','网址',1,'$title$,$url$','',900,'qrcode','1','我用Morvane二维码扫到一个网址'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a02','^tel:\s*([+0-9()\- ]{3,})$',0,'$wap$/tel.html?tel=$tel$',0,'tel','电话',1,'$tel$','',850,'qrcode','2','我用Morvane二维码扫到一个电话号码'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a03','^mailto:([^?\s]+@[^?\s]+)(\?.*)?$',0,'$wap$/email.html?to=$to$',0,'email','邮箱',1,'$to$','',840,'qrcode','3','我用Morvane二维码扫到一个邮箱地址'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a09','^([\s\S]+)$',0,'$wap$/text.html?text=$content$',0,'text','文本',1,'$result$','',0,'qrcode','9','我用Morvane二维码扫到一段文本'),
('6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a11','^([0-9]{8,14})$',0,'$wap$/product.html?code=$code$',0,'product','商品',1,'$title$,$code$','',0,'onedcode','11','我用Morvane二维码扫到一个商品');

INSERT INTO InsteadRegularTableDB (_idStr,_regexGroupID,_regexReplaceName,_regexPid) VALUES
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b01',1,'$url$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a01'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b02',1,'$tel$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a02'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b03',1,'$to$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a03'),
('9b2e4d1a-7c3f-4e8a-b5d6-2a1c3e4f5b11',1,'$code$','6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a11');
