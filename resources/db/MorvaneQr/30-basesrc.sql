-- The seed resource index: every file of the seed result pages, by folder (_type,
-- relative to the cache folder wapE) and file name. The package keeps each file at
-- the same TYPE/FILENAME below its resources, and every file name is unique in the
-- package, so the install finds a file by its base name and extension alone.
INSERT INTO baseSrc (_id,_pid,_type,_baseurl,_filename,_version) VALUES
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f01','','wap_res',NULL,'morvane.css',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f02','','wap_res',NULL,'morvane.js',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f03','','wap_res',NULL,'http.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f04','','wap_res',NULL,'tel.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f05','','wap_res',NULL,'sms.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f06','','wap_res',NULL,'email.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f07','','wap_res',NULL,'wifi.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f08','','wap_res',NULL,'namecard.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f09','','wap_res',NULL,'schedule.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f10','','wap_res',NULL,'map.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f11','','wap_res',NULL,'text.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f12','','wap_res',NULL,'dovi.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f13','','wap_res',NULL,'book.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f14','','wap_res',NULL,'magazine.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f15','','wap_res',NULL,'product.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f17','','wap_res',NULL,'H_01_help.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f18','','wap_res',NULL,'02_help.html',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f19','','wap_res/images',NULL,'help_hcode.svg',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f20','','wap_res/images',NULL,'help_image.svg',1),
('3d5a7e10-4b2c-4f6d-8a9e-5c1b2d3e4f21','','config',NULL,'appstore.plist',1);
