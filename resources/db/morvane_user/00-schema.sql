-- The per-user database template: the same four families with identities and sync
-- flags, and the profile.

CREATE TABLE IF NOT EXISTS History (id integer PRIMARY KEY AUTOINCREMENT, scanType text, scanCode text, summary text, scanType_ch text, scanTime text, scanDate text, codeType text, historyUUID text, isNeedSync integer DEFAULT 1, isdel integer DEFAULT 1);
CREATE TABLE IF NOT EXISTS Collection (id integer PRIMARY KEY AUTOINCREMENT, scanType text, scanCode text, summary text, scanType_ch text, scanTime text, scanDate text, codeType text, favourUUID text, isNeedSync integer DEFAULT 1, isdel integer DEFAULT 1);
CREATE INDEX IF NOT EXISTS History_scanTime ON History (scanTime);
CREATE INDEX IF NOT EXISTS History_scanType_ch ON History (scanType_ch, scanTime);
CREATE INDEX IF NOT EXISTS History_uuid ON History (historyUUID);
CREATE INDEX IF NOT EXISTS Collection_scanTime ON Collection (scanTime);
CREATE INDEX IF NOT EXISTS Collection_scanCode ON Collection (scanCode);
CREATE INDEX IF NOT EXISTS Collection_uuid ON Collection (favourUUID);

CREATE TABLE IF NOT EXISTS Card (id integer PRIMARY KEY AUTOINCREMENT, name text, job text, phoneNum text, company text, address text, email text, weibo text, qq text, url text, imageNum integer, guid text, isDefault integer, isdel integer DEFAULT 1, createTime text DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')));

CREATE TABLE [Message] (_id integer NOT NULL PRIMARY KEY AUTOINCREMENT,_authorid integer,_author text,_receiverid integer,_title text,_content text,_htmlURL text,_dateline text,_type varchar,_isreaded boolean,_date text,_time text,msgUUID text,isdel integer DEFAULT 1);

CREATE TABLE IF NOT EXISTS Userinfo (id integer PRIMARY KEY AUTOINCREMENT, displaySignature text, brithday text, email text, constellation text, hobby text, cardType text, cardNum text, gender integer, nickname text, eduType text, jobType text, incomeType text, marry integer, local text, addr text, regTime text);
