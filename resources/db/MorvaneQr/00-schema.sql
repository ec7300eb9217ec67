-- The shared database template: rule tables and resource index of the seed cache
-- (empty suffix), the shared store's tables, and the region tree.

CREATE TABLE IF NOT EXISTS RegularContentDB (_idStr varchar NOT NULL,_regex varchar NOT NULL,_ifHasChildRegex integer NOT NULL,_htmlContent text NOT NULL,_ifHasChildHtml integer NOT NULL,_type_en varchar NOT NULL,_type_ch varchar,_version integer DEFAULT 1,_summary varchar,_htmlURL text,_order int DEFAULT 0,_codetype varchar DEFAULT qrcode,_sortNumber text,_sharetext text,_scanShare text,_ifClass int DEFAULT 1);
CREATE TABLE IF NOT EXISTS ChildRegexTableDB (_idStr varchar NOT NULL UNIQUE DEFAULT 1,_regexPid varchar NOT NULL DEFAULT 2,_regexContent varchar NOT NULL DEFAULT 3);
CREATE TABLE IF NOT EXISTS InsteadRegularTableDB (_idStr varchar NOT NULL,_regexGroupID integer,_regexReplaceName varchar,_regexPid varchar NOT NULL);
CREATE TABLE IF NOT EXISTS baseSrc ("_id" varchar NOT NULL PRIMARY KEY UNIQUE,"_pid" varchar,"_type" varchar,"_baseurl" varchar,"_filename" varchar,"_version" integer);

CREATE TABLE IF NOT EXISTS History (id integer PRIMARY KEY AUTOINCREMENT, scanType text, scanCode text, summary text, scanType_ch text, scanTime text, scanDate text, codeType text);
CREATE TABLE IF NOT EXISTS Collection (id integer PRIMARY KEY AUTOINCREMENT, scanType text, scanCode text, summary text, scanType_ch text, scanTime text, scanDate text, codeType text);
-- The list screens page through history by time and filter by kind and content.
CREATE INDEX IF NOT EXISTS History_scanTime ON History (scanTime);
CREATE INDEX IF NOT EXISTS History_scanType_ch ON History (scanType_ch, scanTime);
CREATE INDEX IF NOT EXISTS Collection_scanTime ON Collection (scanTime);
CREATE INDEX IF NOT EXISTS Collection_scanCode ON Collection (scanCode);

CREATE TABLE IF NOT EXISTS Card (id integer PRIMARY KEY AUTOINCREMENT, name text, job text, phoneNum text, company text, address text, email text, weibo text, qq text, url text, imageNum integer, guid text, isDefault integer);

CREATE TABLE [Message] (_id integer NOT NULL PRIMARY KEY AUTOINCREMENT,_authorid integer,_author text,_receiverid integer,_title text,_content text,_htmlURL text,_dateline text,_type varchar,_isreaded boolean,_date text,_time text,msgUUID text,isdel integer DEFAULT 1);

CREATE TABLE IF NOT EXISTS ecm_region (region_id integer PRIMARY KEY, region_name text, parent_id integer);
CREATE INDEX IF NOT EXISTS ecm_region_parent ON ecm_region (parent_id);
