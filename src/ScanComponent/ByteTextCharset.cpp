// Telling GB18030 from Shift_JIS in code text without a marker, by two small language models.
#include "ScanComponent/ByteTextCharset.h"

#include "platform/Encoding.h"
#include "platform/Text.h"

#include <cctype>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace morvane {

namespace {

// The score of a reading the bytes cannot have. guess takes Shift_JIS only when its score is above
// this, so one invalid sequence rules Japanese out.
constexpr double kInvalid = -1e9;
// How much likelier a Chinese reading is taken to be before looking at the bytes.
constexpr double kChineseHeadStart = 6.4;

// Everyday simplified hanzi, most frequent first (all of them in GB2312).
const char* const kCommonHanzi = "的一是不了人在有我他这个们中来上大为和国地到以说时要就出会可也你对生能而子那得于着下"
                                 "自之年过发后作里用道行所然家种事成方"
                                 "多经么去法学如都同现当没动面起看定天分还进好小部其些主样理心她本前开但因只从想实日军"
                                 "者意无力它与长把机十民第公此已工使情"
                                 "明性知全三又关点正业外将两高间由问很最重并物手应战向头文体政美相见被利什二等产或新己"
                                 "制身果加西斯月话合回特代内信表化老给"
                                 "世位次度门任常先海通教儿原东声提立及比员解水名真论处走义各入几口认条平系气题活尔更别"
                                 "打女变四神总何电数安少报才结反受目太"
                                 "量再感建务做接必场件计管期市直德资命山金指克许统区保至队形社便空决治展马科司五基眼书"
                                 "非则听白却界达光放强即像难且权思王象"
                                 "完设式色路记南品住告类求据程北边死张该交规万取拉格望觉术领共确传师观清今切院让识候带"
                                 "导争运笑飞风步改收根干造言联持组每济"
                                 "车亲极林服快办议往元英士证近失转夫令准布始怎呢存未远叫台单影具罗字爱击流备兵连调深商"
                                 "算质团集百需价花党华城石级整府离况亚"
                                 "请技际约示复病息究线似官火断精满支视消越器容照须九增研写称企八功吗包片史委乎查轻易早"
                                 "曾除农找装广显吧阿李标谈吃图念六引历"
                                 "首医局突专费号尽另周较注语仅考落青随选列武红响虽推势参希古众构房半节土投某案黑维革划"
                                 "敌致陈律足态护七兴派孩验责营星够章音"
                                 "跟志底站严巴例防族供效续施留讲型料终答紧黄绝奇察母京段依批群项故按河米围江织害斗双境"
                                 "客纪采举杀攻父苏密低朝友诉止细愿千值"
                                 "仍男钱破网热助倒育属坐帝限船脸职速刻乐否刚威毛状率甚独球般普怕弹校苦创假久错承印晚兰"
                                 "试股拿脑预谁益阳若哪微尼继送急血惊伤"
                                 "素药适波夜省初喜卫源食险待述陆习置居劳财环排福纳欢雷警获模充负云停木游龙树疑层冷洲冲"
                                 "射略范竟句室异激汉村哈策演简卡罪判担"
                                 "州静退既衣您宗积余痛检差富灵协角占配征修皮挥胜降阶审沉坚善妈刘读啊超免压银买皇养伊怀"
                                 "执副乱抗犯追帮宣佛岁航优怪香著田铁控"
                                 "税左右份穿艺背阵草脚概恶块顿敢守酒岛托央户烈洋哥索胡款靠评版宝座释景顾弟登货互付伯慢"
                                 "欧换闻危忙核暗姐介坏讨丽良序升监临亮"
                                 "露永呼味野架域沙掉括舰鱼杂误湾吉减编楚肯测败屋跑梦散温困剑渐封救贵枪缺楼县尚毫移娘朋"
                                 "画班智亦耳恩短掌恐遗固席松秘谢鲁遇康"
                                 "虑幸均销钟诗藏赶剧票损忽巨炮旧端探湖录叶春乡附吸予礼港雨呀板庭妇归睛饭额含顺输摇招婚"
                                 "脱补谓督毒油疗旅泽材灭逐莫笔亡鲜词圣"
                                 "择寻厂睡博勒烟授诺伦岸奥唐卖俄炸载洛健堂旁宫喝借君禁阴园谋宋避抓荣姑孙逃牙束跳顶玉镇"
                                 "雪午练迫爷篇肉嘴馆遍凡础洞卷坦牛宁纸"
                                 "诸训私庄祖丝翻暴森塔默握戏隐熟骨访弱蒙歌店鬼软典欲萨伙遭盘爸扩盖弄雄稳忘亿刺拥徒姆杨"
                                 "齐赛趣曲刀床迎冰虚玩析窗醒妻透购替塞"
                                 "努休虎扬途侵刑绿兄迅套贸毕唯谷轮库迹尤竞街促延震弃甲伟麻川申缓潜闪售灯针哲络抵朱埃抱"
                                 "鼓植纯夏忍页杰筑折郑贝尊吴秀混臣雅振"
                                 "染盛怒舞圆搞狂措姓残秋培迷诚宽宇猛摆梅毁伸摩盟末乃悲拍丁赵硬麦蒋操耶阻订彩抽赞魔纷沿"
                                 "喊违妹浪汇币丰蓝殊献桌啦瓦莱援译夺汽"
                                 "烧距裁偏符勇触课敬哭懂墙袭召罚侠厅拜巧侧韩冒债曼融惯享戴童犹乘挂奖绍厚纵障讯涉彻刊丈"
                                 "爆乌役描洗玛患妙镜唱烦签仙彼弗症仿倾"
                                 "牌陷鸟轰咱菜闭奋庆撤泪茶疾缘播朗杜奶季丹狗尾仪偷奔珠虫驻孔宜艾桥淡翼恨繁寒伴叹旦愈潮"
                                 "粮缩罢聚径恰挑袋灰捕徐珍幕映裂泰隔启"
                                 "尖忠累炎暂估泛荒偿横拒瑞忆孤鼻闹羊呆厉衡胞零穷舍码赫婆魂灾洪腿胆津俗辩胸晓劲贫仁偶辑"
                                 "邦恢赖圈摸仰润堆碰艇稍迟辆废净凶署壁"
                                 "御奉旋冬矿抬蛋晨伏吹鸡倍糊秦盾杯租骑乏隆诊奴摄丧污渡旗甘耐凭扎抢绪粗肩梁幻菲皆碎宙叔"
                                 "岩荡综爬荷悉蒂返井壮薄悄扫敏碍殖详迪"
                                 "矛霍允幅撒剩凯颗骂赏液番箱贴漫酸郎腰舒眉忧浮辛恋餐吓挺励辞艘键伍峰尺昨黎辈贯侦滑券崇"
                                 "扰宪绕趋慈乔阅汗枝拖墨胁插箭腊粉泥氏"
                                 "彭拔骗凤慧媒佩愤扑龄驱惜豪掩兼跃尸肃帕驶堡届欣惠册储飘桑闲惨洁踪勃宾频仇磨递邪撞拟滚"
                                 "奏巡颜剂绩贡疯坡瞧截燃焦殿伪柳锁逼颇"
                                 "昏劝呈搜勤戒驾漂饮曹朵仔柔俩孟腐幼践籍牧凉牲佳娜浓芳稿竹腹跌逻垂遵脉貌柏狱猜怜惑陶兽"
                                 "帐饰贷昌叙躺钢沟寄扶铺邓寿惧询汤盗肥"
                                 "尝匆辉奈扣廷澳嘛董迁凝慰厌脏腾幽怨鞋丢埋泉涌辖躲晋紫艰魏吾慌祝邮吐狠鉴曰械咬邻赤挤弯"
                                 "椅陪割揭韦悟聪雾锋梯猫祥阔誉筹丛牵鸣"
                                 "沈阁穆屈旨袖猎臂蛇贺柱抛鼠瑟戈牢逊迈欺吨琴衰瓶恼燕仲诱狼池疼卢仗冠粒遥吕玄尘冯抚浅敦"
                                 "纠钻晶岂峡苍喷耗凌敲菌赔涂粹扁亏寂煤"
                                 "熊恭湿循暖糖赋抑秩帽哀宿踏烂袁侯抖夹昆肝擦猪炼恒慎搬纽纹玻渔磁铜齿跨押怖漠疲叛遣兹祭"
                                 "醉拳弥斜档稀捷肤疫肿豆削岗晃吞宏癌肚"
                                 "隶履涨耀扭坛拨沃绘伐堪仆郭牺歼墓雇廉契拼惩捉覆刷劫嫌瓜歇雕闷乳串娃缴唤赢莲霸桃妥瘦搭"
                                 "赴岳嘉舱俊址庞耕锐缝悔邀玲惟斥宅添挖"
                                 "呵讼氧浩羽斤酷掠妖祸侍乙妨贪挣汪尿莉悬唇翰仓轨枚盐览傅帅庙芬屏寺胖璃愚滴疏萧姿颤丑劣"
                                 "柯寸扔盯辱匹俱辨饿蜂哦腔郁溃谨糟葛苗"
                                 "肠忌溜鸿爵鹏鹰笼丘桂滋聊挡纲肌茨壳痕碗穴膀卓贤卧膜毅锦欠哩函茫昂薛皱夸豫胃舌剥傲拾窝"
                                 "睁携陵哼棉晴铃填饲渴吻扮逆脆喘罩卜炉"
                                 "柴愉绳胎蓄眠竭喂傻慕浑奸扇柜悦拦诞饱乾泡贼亭夕爹酬儒姻卵氛泄杆挨僧蜜吟猩遂狭肖甜霞驳"
                                 "裕顽於摘矮秒卿畜咽披辅勾盆疆赌塑畏吵"
                                 "囊嗯泊肺骤缠冈羞瞪吊贾漏斑涛悠鹿俘锡卑葬铭滩嫁催璇翅盒蛮矣潘歧赐鲍锅廊拆灌勉盲宰佐啥"
                                 "胀扯禧辽抹筒棋裤唉朴咐孕誓喉妄拘链驰"
                                 "栏逝窃艳臭纤玑棵趁匠盈翁愁瞬婴孝颈倘浙谅蔽畅赠妮莎尉冻跪闯葡後厨鸭颠遮谊圳吁仑辟瘤嫂"
                                 "陀框谭亨钦庸歉芝吼甫衫摊宴嘱衷娇陕矩"
                                 "浦讶耸裸碧摧薪淋耻胶屠鹅饥盼脖虹翠崩账萍逢赚撑翔倡绵猴枯巫昭怔渊凑溪蠢禅阐旺寓藤匪伞"
                                 "碑挪琼脂谎慨菩萄狮掘抄岭晕逮砍掏狄晰"
                                 "罕挽脾舟痴蔡剪脊弓懒叉拐喃僚捐姊骚拓歪粘柄坑陌窄湘兆崖骄刹鞭芒筋聘钩棍嚷腺弦焰耍俯厘"
                                 "愣厦恳饶钉寡憾摔叠惹喻谱愧煌徽溶坠煞"
                                 "巾滥洒堵瓷咒姨棒郡浴媚稣淮哎屁漆淫巢吩撰啸滞玫硕钓蝶膝姚茂躯吏猿寨恕渠戚辰舶颁惶狐讽"
                                 "笨袍嘲啡泼衔倦涵雀旬僵撕肢垄夷逸茅侨"
                                 "舆窑涅蒲谦杭噢弊勋刮郊凄捧浸砖鼎篮蒸饼亩肾陡爪兔殷贞荐哑炭坟眨搏咳拢舅昧擅爽咖搁禄雌"
                                 "哨巩绢螺裹昔轩谬谍龟媳姜瞎冤鸦蓬巷琳"
                                 "栽沾诈斋瞒彪厄咨纺罐桶壤糕颂膨谐垒咕隙辣绑宠嘿兑霉挫稽辐乞纱裙嘻哇绣杖塘衍轴攀膊譬斌"
                                 "祈踢肆坎轿棚泣屡躁邱凰溢椎砸趟帘帆栖"
                                 "窜丸斩堤塌贩厢掀喀乖谜捏阎滨虏匙芦苹卸沼钥株祷剖熙哗劈怯棠胳桩瑰娱娶沫嗓蹲焚淘嫩韵衬"
                                 "匈钧竖峻豹捞菊鄙魄兜哄颖镑屑蚁壶怡渗"
                                 "秃迦旱哟咸焉谴宛稻铸锻伽詹毙恍贬烛骇芯汁桓坊驴朽靖佣汝碌迄冀荆崔雁绅珊榜诵傍彦醇笛禽"
                                 "勿娟瞄幢寇睹贿踩霆呜拱妃蔑谕缚诡篷淹"
                                 "腕煮倩卒勘馨逗甸贱炒灿敞蜡囚栗辜垫妒魁谣寞蜀甩涯枕丐泳奎泌逾叮黛燥掷藉枢憎鲸弘倚侮藩"
                                 "拂鹤蚀浆芙垃烤晒霜剿蕴圾绸屿氢驼妆捆"
                                 "铅逛淑榴丙痒钞蹄犬躬昼藻蛛褐颊奠募耽蹈陋侣魅岚侄虐堕陛莹荫狡阀绞膏垮茎缅喇绒搅凳梭丫"
                                 "姬诏钮棺耿缔懈嫉灶匀嗣鸽澡凿纬沸畴刃"
                                 "遏烁嗅叭熬瞥骸奢拙栋毯桐砂莽泻坪梳杉晤稚蔬蝇捣顷麽尴镖诧尬硫嚼羡沦沪旷彬芽狸冥碳咧惕"
                                 "暑咯萝汹腥窥俺潭崎麟捡拯厥澄萎哉涡滔"
                                 "暇溯鳞酿茵愕瞅暮衙诫斧兮焕棕佑嘶妓喧蓉删樱伺嗡娥梢坝蚕敷澜杏绥冶庇挠搂倏聂婉噪稼鳍菱"
                                 "盏匿吱寝揽髓秉哺矢啪帜邵嗽挟缸揉腻驯"
                                 "缆晌瘫贮觅朦僻隋蔓咋嵌虔畔琐碟涩胧嘟蹦冢浏裔襟叨诀旭虾簿啤擒枣嘎苑牟呕骆凸熄兀喔裳凹"
                                 "赎屯膛浇灼裘砰棘橡碱聋姥瑜毋娅沮萌俏"
                                 "黯撇粟粪尹苟癫蚂禹廖俭帖煎缕窦簇棱叩呐瑶墅莺烫蛙歹伶葱哮眩坤廓讳啼乍瓣矫跋枉梗厕琢讥"
                                 "釉窟敛轼庐胚呻绰扼懿炯竿慷虞锤栓桨蚊"
                                 "磅孽惭戳禀鄂馈垣溅咚钙礁彰豁眯磷雯墟迂瞻颅琉悼蝴拣渺眷悯汰慑婶斐嘘镶炕宦趴绷窘襄珀嚣"
                                 "拚酌浊毓撼嗜扛峭磕翘槽淌栅颓熏瑛颐忖";

// The traditional form of each hanzi above where it has one of its own (ICU's Hans-Hant
// transliteration), else the ideographic space; GBK holds them among its added characters.
const char* const kCommonHanziTraditional = "　　　　　　　　　　這個們　來　　為　國　　　說時　　　會　　　對　　　　"
                                            "　　於著　　　　過發後　　　　　　　　種　　　"
                                            "　經麼　　學　　　現當沒動　　　　　　還進　　　　　　樣　　　　　開　　　"
                                            "從　實　軍　　無　　與長　機　　　　　　　　　"
                                            "　　　　　　關點　業　將兩　間　問　　　並　　應戰　頭　體　　　見　　　　"
                                            "　產　　　　　　　　　　話　　　　內　　　　給"
                                            "　　　　門　　　　　　兒　東聲　　　　員　　　　論處　義　　幾　認條　　氣"
                                            "題　爾　別　　變　　總　電數　　報　結　　　　"
                                            "　　　　務　　　場　計　　　　　資　　　　　許統區　　隊　　　　決　　馬　"
                                            "　　　　書　則聽　卻　達　　強　　難　權　　　"
                                            "　設　　　記　　　　類　據　　邊　張該　規萬　　　　覺術領　確傳師觀　　　"
                                            "　讓識　帶導爭運　飛風　　　　乾　　聯　組　濟"
                                            "車親極　　　辦議　　　　證　　轉　　　　　　　　　遠　　單　　羅　愛擊　備"
                                            "　連調　　　質團　　　價　黨華　　級　　離況亞"
                                            "請　際約　復　　　線　　　斷　滿　視　　　　　須　　　寫稱　　　嗎　　　　"
                                            "　　輕　　　　農　裝廣顯　　　標談　圖　　　歷"
                                            "　醫　　專費號盡　　較　語僅　　　隨選　　紅響雖　勢參　　眾構　　節　　　"
                                            "　　維　　敵　陳　　態護　興　　驗責營　夠　　"
                                            "　　　　嚴　　　　　　續　　講　　終　緊黃絕　　　　　　　　項　　　　圍　"
                                            "織　鬥雙　　紀採舉殺　　蘇　　　　訴　細願　　"
                                            "　　錢　網熱　　　屬　　　　臉職　　樂　剛　　狀　　獨　　　　彈　　創　　"
                                            "錯　　　蘭試　　腦預誰　陽　　　　繼　　　驚傷"
                                            "　藥適　　　　　衛　　險　　陸習　　勞財環　　納歡　　獲　　負雲　　　龍樹"
                                            "　層　　衝　　範　　　異　漢　　　　簡　　　擔"
                                            "　靜　　　　　積　　檢　　靈協　佔　徵　　揮勝　階審沈堅　媽劉讀　　　壓銀"
                                            "買　養　懷執　亂　　　幫　　歲　優　　　　鐵　"
                                            "稅　　　　藝　陣　腳　惡塊頓　　　島　　戶　　　　　　　評　寶　釋　顧　　"
                                            "貨　　　　歐換聞　　　　　　壞討麗　　　監臨　"
                                            "　　　　　　　　　　艦魚雜誤灣　減編　　測敗　　夢　溫　劍漸　　貴槍　樓縣"
                                            "　　　　　畫　　　　　　　　遺　　　　謝魯　　"
                                            "慮　　銷鐘詩　趕劇　損　　　舊　　　錄葉　鄉　　　禮　　　　　婦歸　飯額　"
                                            "順輸搖　　脫補謂　　　療　澤　滅　　筆　鮮詞聖"
                                            "擇尋廠　　　煙　諾倫　奧　賣　　載　　　　宮　　　　陰園謀　　　榮　孫　　"
                                            "　　頂　鎮　　練　爺　　　館　　礎　　　　寧紙"
                                            "諸訓　莊　絲　　　　　　戲隱　　訪　　　　　軟　　薩　　盤　擴蓋　　穩　億"
                                            "　擁　　楊齊賽　　　　　　虛　　　　　　購　　"
                                            "　　　揚　　　綠　　　貿畢　　輪庫跡　競　　　　棄　偉　　　緩潛閃　燈針　"
                                            "絡　　　　　　純　　頁傑築　鄭貝　吳　　　　　"
                                            "　　　　圓　　　　殘　　　誠寬　　擺　毀　　　　　　　　趙　麥蔣　　　訂　"
                                            "　贊　紛　　違　　匯幣豐藍　獻　　　萊　譯奪　"
                                            "燒　　　　　觸課　　　牆襲　罰俠廳　　側韓　債　　慣　　　猶　掛獎紹　縱　"
                                            "訊　徹　　　烏　　　瑪　　鏡　煩簽　　　　　傾"
                                            "　　鳥轟　　閉奮慶　淚　　緣　　　　　　　　儀　　　蟲駐　　　橋　　　　　"
                                            "　嘆　　　糧縮罷　徑　　　　　　　　　　　　啓"
                                            "　　　　暫　　　償橫　　憶　　鬧　　厲　　　窮捨碼　　　災　　膽　　辯　曉"
                                            "勁貧　　輯　　賴　　　潤　　　　遲輛廢淨　　　"
                                            "　　　　礦　　　　　雞　　　　　　騎　　診　攝喪　　　　　憑　搶緒　　　　"
                                            "　　　　　　蕩綜　　　　　　壯　　掃　礙　詳　"
                                            "　　　　　　凱顆罵賞　　　貼　　　　　　憂　　戀　嚇　勵辭　鍵　　　　　輩"
                                            "貫偵　　　擾憲繞趨　喬閱　　　　脅　　臘　　　"
                                            "　　騙鳳　　　憤撲齡驅　　　　躍屍肅　駛　屆　　冊儲飄　閒慘潔蹤　賓頻　　"
                                            "遞　　擬滾　　顏劑績貢瘋　　　　　　偽　鎖　頗"
                                            "　勸　　　　駕　飲　　　　倆　　　踐　　涼　　　濃　　　　　邏　　脈　　獄"
                                            "　憐　　獸帳飾貸　敘　鋼溝　　鋪鄧壽懼詢湯盜　"
                                            "嘗　輝　　　　　　遷　　厭髒騰　　　丟　　湧轄　晉　艱　　　　郵　　鑒　　"
                                            "　鄰　擠彎　　　　韋　聰霧鋒　貓　闊譽籌叢牽鳴"
                                            "　閣　　　　獵　　賀　拋　　　　遜邁　噸　　　惱　　誘　　　盧　　　遙呂　"
                                            "塵馮撫淺　糾鑽　豈峽蒼噴　　　　賠塗　　虧　　"
                                            "　　濕　　　賦　　　　　　爛　　　夾　　　豬煉恆　　紐紋　漁　銅齒　　　　"
                                            "　　　茲　　　彌　檔　　膚　腫　　崗　　　　　"
                                            "隸　漲　　壇撥　繪　　僕　犧殲　　　　　懲　　　　　　　　悶　　　繳喚贏蓮"
                                            "　　　　　　　　艙　　龐　銳縫　　　　　　　　"
                                            "　訟　　　　　　　禍　　　貪掙　　　懸　　倉軌　鹽覽　帥廟　　　　　　　　"
                                            "蕭　顫醜　　　　　　　　　餓　　　　潰謹　　　"
                                            "腸　　鴻　鵬鷹籠　　　　擋綱　　殼　　　　　賢臥　　錦　　　　　　皺誇　　"
                                            "　剝　　窩睜攜　　　　鈴　飼　　　　　　　　爐"
                                            "　　繩　　　　餵　　渾　　櫃悅攔誕飽　　賊　　　　　　　　洩桿　　　　　　"
                                            "狹　　　駁　頑　　　　　　　　輔　　　賭　　　"
                                            "　　　　驟纏岡　　　賈　　濤　　　錫　　銘灘　　　　　蠻　　　賜鮑鍋　　　"
                                            "　　　　　脹　　遼　　　褲　樸　　　　　　鏈馳"
                                            "欄　竊艷　纖璣　　　　　　　嬰　頸　　諒　暢贈　　　凍　闖　　廚鴨顛　誼　"
                                            "　侖　　　　　譚　欽　　　　　　攤　囑　嬌陝　"
                                            "　訝聳　　　　　恥膠　鵝飢　　　　　賬　　賺撐　　綿　　　　　淵湊　　禪闡"
                                            "　　　　傘　　瓊　謊　　　獅　　嶺暈　　　　　"
                                            "　輓　　　　　　　懶　　　　　　騷　　　　　　　　　　驕剎　　　　鈎　　　"
                                            "　　　　釐　廈懇饒釘　　　疊　　譜　　　　墜　"
                                            "　濫灑　　　　　　　　穌　　　　　　　　嘯滯　碩釣　　　　軀　　　　　　　"
                                            "　頒　　諷　　　　潑銜　　　　　　　壟　　　僑"
                                            "輿窯　　謙　　　勳　　淒　　磚　籃　餅畝腎　　　　貞薦啞　墳　　　攏　　　"
                                            "　　擱祿　　鞏絹　　　軒謬諜龜　　　　鴉　　　"
                                            "　　詐齋瞞　　　紡　　　　頌　諧壘　　　綁寵　兌　　　輻　紗　　　繡　　　"
                                            "軸　　　　　　　　轎　　屢　　　　　　　簾　棲"
                                            "竄　斬　　販廂　　　謎　閻濱虜　蘆蘋　　鑰　禱　　嘩　　　　樁　娛　　　　"
                                            "　　　韻襯　鈞竪　　撈　　　　　穎鎊　蟻壺　滲"
                                            "禿　　喲　　譴　　鑄鍛　　斃　貶燭駭　　　　驢　　傭　　　　荊　　紳　　誦"
                                            "　彥　　　　　　　　　賄　　嗚　　　諭縛詭　　"
                                            "　　　　　　　　賤　燦　蠟　　　墊　　謠　　　　　　　　　　　　　擲　樞　"
                                            "鯨　　　　　鶴蝕漿　　　曬　　蘊　綢嶼氫駝妝　"
                                            "鉛　　　　癢鈔　　　晝　　　頰　　　　　侶　嵐　　墮　瑩蔭　閥絞　　莖緬　"
                                            "絨攪　　　　詔鈕　　締　　　勻　鴿　鑿緯　疇　"
                                            "　爍　　　　　　　棟　　　　瀉　　　　　　蠅搗頃　尷鏢詫　　　羨淪滬曠　　"
                                            "　　　　　　　蘿洶　窺　　　　撿　　　　　渦　"
                                            "　　鱗釀　　　　　誡　　煥　　　　　　刪櫻　　　　壩蠶　瀾　綏　　撓摟　聶"
                                            "　　　鰭　盞　　寢攬　　　　　幟　　挾　　膩馴"
                                            "纜　癱貯覓　　　　　　　　瑣　澀朧　　　瀏　　　訣　蝦　　　棗　　　嘔駱　"
                                            "　　　　　贖　　澆　　　　　鹼聾　　　婭　　　"
                                            "　　　糞　　癲螞　　儉　　縷竇　稜　吶瑤　鶯燙　　　蔥　　　　諱　　　矯　"
                                            "　　廁　譏　　斂軾廬　　綽　　　　　　錘　槳　"
                                            "　　慚　稟　饋　濺　鈣　　　　　　　　　顱　　　揀　　憫　懾嬸　噓鑲　　　"
                                            "繃　　　囂　　濁　　　　　　翹　　柵頹　　頤　";

// rank is the position in kCommonHanzi, 0 being the most frequent. A traditional form shares the
// rank of its simplified form and has traditional set.
struct Rank {
    int rank;
    bool traditional;
};

// Rank of each common hanzi (its UTF-8 bytes) in the tables above.
const std::unordered_map<std::string, Rank>& hanziRanks() {
    // Built once, on first use. The two tables are walked in step, three bytes at a time, because
    // each hanzi and the ideographic space U+3000 take three bytes in UTF-8. Entry i of one table
    // therefore lines up with entry i of the other.
    static const std::unordered_map<std::string, Rank> ranks = [] {
        std::unordered_map<std::string, Rank> m;
        const std::string_view simplified(kCommonHanzi), traditional(kCommonHanziTraditional);
        const std::string_view same = "\u3000";
        int rank = 0;
        for (size_t i = 0; i + 3 <= simplified.size(); i += 3, ++rank) { // every entry is three UTF-8 bytes
            // emplace keeps an existing entry, so a character met twice keeps its first, lower
            // rank and its first kind.
            m.emplace(std::string(simplified.substr(i, 3)), Rank{rank, false});
            // The ideographic space marks a hanzi with no traditional form of its own, and nothing
            // is added for it.
            if (traditional.substr(i, 3) != same)
                m.emplace(std::string(traditional.substr(i, 3)), Rank{rank, true});
        }
        return m;
    }();
    return ranks;
}

// The tiers follow how much of ordinary text the most frequent 500, 1500 and 3000 hanzi
// cover (about 75, 92 and 99 percent); a traditional form is taken as a little rarer.
double rankScore(const Rank& r) {
    // Rank 10 scores -6.5. A traditional form at rank 800 scores -8.7 - 1.5 = -10.2, and rank 2000
    // scores -10.0.
    const double tier = r.rank < 500 ? -6.5 : r.rank < 1500 ? -8.7 : -10.0;
    return r.traditional ? tier - 1.5 : tier;
}

// Log-likelihood of one two-byte GB18030 character (lead, trail).
double gbPairScore(uint8_t lead, uint8_t trail) {
    // A pair in the GB2312 hanzi rows needs lead B0..F7 and trail A1 or above. A pair with either
    // byte below A1 is in GBK's extension.
    const bool gb2312 = trail >= 0xA1 && lead >= 0xB0 && lead <= 0xF7;
    const bool gbkAdded = lead < 0xA1 || trail < 0xA1; // GBK's added hanzi, traditional forms among them
    if (gb2312 || gbkAdded) {
        const std::string pair{char(lead), char(trail)};
        // Both areas are converted and looked up, so a common hanzi scores by its rank in
        // whichever area holds it.
        if (auto hanzi = text::fromCharset(pair, "GB18030")) {
            auto it = hanziRanks().find(*hanzi);
            if (it != hanziRanks().end())
                return rankScore(it->second);
        }
        // A GB2312 hanzi that is not common scores -11 in the first level (lead up to D7) and
        // -13.3 in the second. An uncommon GBK-added pair has a byte below A1, so it fails the
        // checks below and ends at -14.
        if (gb2312)
            return lead <= 0xD7 ? -11.0 : -13.3; // the rest of the first level, the second level
    }
    // What is left with trail A1 or above and lead A1..A9 is a symbol row. Leads AA..AF and F8..FE
    // fall through to -14.
    if (trail >= 0xA1 && lead == 0xA1)
        return -6.0; // Chinese punctuation
    if (trail >= 0xA1 && lead == 0xA3)
        return -7.0; // full-width letters, digits and signs
    if (trail >= 0xA1 && lead >= 0xA2 && lead <= 0xA9)
        return -11.0; // other symbols, kana, Greek, Cyrillic, box drawing
    return -14.0;     // GBK's added characters and the user-defined areas
}

} // namespace

// Sums log-likelihoods for reading the bytes as GB18030. Each ASCII byte scores -3, a two-byte
// character scores through gbPairScore, and a four-byte one scores -14. The first sequence GB18030
// cannot have gives kInvalid. "ab" scores -6, and an empty string 0.
double ByteTextCharset::chineseScore(const std::string& bytes) {
    double score = 0;
    const size_t n = bytes.size();
    // Only an ASCII byte clears lastPair. A four-byte sequence leaves it as it was.
    size_t lastPair = std::string::npos; // where the previous two-byte character starts
    for (size_t i = 0; i < n;) {
        const auto b = uint8_t(bytes[i]);
        if (b < 0x80) {
            score -= 3.0;
            lastPair = std::string::npos;
            ++i;
            continue;
        }
        // 80 and FF never lead, and a lead on the last byte has nothing to pair with.
        if (b == 0x80 || b == 0xFF || i + 1 >= n)
            return kInvalid;
        const auto t = uint8_t(bytes[i + 1]);
        // A digit as second byte means the four-byte form. Its third byte must be 81..FE and its
        // fourth a digit.
        if (t >= 0x30 && t <= 0x39) { // four bytes: rare characters outside GBK
            if (i + 3 >= n || uint8_t(bytes[i + 2]) < 0x81 || uint8_t(bytes[i + 2]) == 0xFF ||
                uint8_t(bytes[i + 3]) < 0x30 || uint8_t(bytes[i + 3]) > 0x39)
                return kInvalid;
            score -= 14.0;
            i += 4;
            continue;
        }
        // Any other second byte must be 40..7E or 80..FE.
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return kInvalid;
        score += gbPairScore(b, t);
        // A hanzi said twice (谢谢, 妈妈, 天天) is an everyday Chinese word form.
        if (lastPair != std::string::npos && bytes.compare(lastPair, 2, bytes, i, 2) == 0)
            score += 3.0;
        lastPair = i;
        i += 2;
    }
    return score;
}

namespace {

// In Shift_JIS the single bytes A6..DF are half-width katakana, and A1..A5 half-width punctuation.
bool isHalfWidthKana(uint8_t b) {
    return b >= 0xA6 && b <= 0xDF;
}
// カ..ト, ハ..ホ and ウ take the voicing mark; ハ..ホ also the half-voicing mark.
bool takesVoicing(uint8_t b) {
    return b == 0xB3 || (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE);
}
bool takesHalfVoicing(uint8_t b) {
    return b >= 0xCA && b <= 0xCE;
}
// キ シ チ ニ ヒ ミ リ (and their voiced forms) take the small ャ ュ ョ.
bool takesSmallY(uint8_t prev, uint8_t beforePrev) {
    // The bytes of キ, シ, チ, ニ, ヒ, ミ and リ.
    auto iColumn = [](uint8_t k) {
        return k == 0xB7 || k == 0xBC || k == 0xC1 || k == 0xC6 || k == 0xCB || k == 0xD0 || k == 0xD8;
    };
    // A voiced kana such as ギ is the kana byte followed by the mark DE or DF. When prev is a mark,
    // the kana it marks is one byte further back.
    return iColumn(prev) || ((prev == 0xDE || prev == 0xDF) && iColumn(beforePrev));
}

// Log-likelihood of one half-width katakana byte after the byte before it (0 at the start
// or after anything that is not half-width katakana).
double kanaScore(uint8_t b, uint8_t prev, uint8_t beforePrev) {
    // The marks, the long vowel, the small kana and ン are likely only after a kana that fits them,
    // and costly anywhere else. For example, B6 DE scores -3.2 for カ plus -1.5 for its mark, -4.7
    // in all. Read as GB18030, the same pair scores -11 unless it is a common hanzi.
    const bool afterKana = isHalfWidthKana(prev);
    if (b == 0xDE)
        return takesVoicing(prev) ? -1.5 : -9.0;
    if (b == 0xDF)
        return takesHalfVoicing(prev) ? -1.5 : -9.0;
    if (b == 0xB0) // the long vowel mark
        return afterKana ? -2.0 : -9.0;
    if (b >= 0xAC && b <= 0xAE)
        return takesSmallY(prev, beforePrev) ? -2.5 : -8.0;
    if (b >= 0xA7 && b <= 0xAF) // small ァ..ォ and the small ッ
        return afterKana ? -3.5 : -9.0;
    if (b == 0xDD) // ン hardly starts a word
        return afterKana ? -3.3 : -7.0;
    if (b == 0xA6)
        return -7.0; // ヲ
    // Only A1..A5 reach here, since callers pass bytes A1..DF.
    if (b < 0xA6)
        return -5.5; // half-width punctuation
    switch (b) {
    case 0xC7: // ヌ
    case 0xD1: // ム
        return -5.5;
    case 0xB3: // ウ エ ケ セ ソ チ ツ ネ ノ モ ヤ ユ ヨ ワ
    case 0xB4:
    case 0xB9:
    case 0xBE:
    case 0xBF:
    case 0xC1:
    case 0xC2:
    case 0xC8:
    case 0xC9:
    case 0xD3:
    case 0xD4:
    case 0xD5:
    case 0xD6:
    case 0xDC:
        return -4.5;
    default:
        // Every kana not named above, ウ excepted, takes the mildest cost.
        return -3.2; // the kana that loanwords are mostly made of
    }
}

// Log-likelihood of one double-byte Shift_JIS character.
double sjisPairScore(uint8_t lead, uint8_t trail) {
    // Lead 82 with trail 9F..F1 is hiragana, and lead 83 up to trail 96 is katakana. Both score as
    // the commonest double-byte text.
    if ((lead == 0x82 && trail >= 0x9F && trail <= 0xF1) || (lead == 0x83 && trail <= 0x96))
        return -3.5; // hiragana, full-width katakana
    if (lead == 0x81)
        return trail <= 0xAC ? -5.5 : -9.0; // punctuation, then other signs
    if (lead == 0x82)
        return -7.0; // full-width digits and letters
    // Leads 84..87.
    if (lead <= 0x87)
        return -10.0; // Greek, Cyrillic, box drawing, the NEC signs
    // The first-level kanji run from 889F to 9872.
    if (lead <= 0x97 || (lead == 0x98 && trail <= 0x72))
        return -8.5; // first-level kanji
    if (lead <= 0xEA)
        return -12.0; // second-level kanji
    return -14.0;     // vendor additions and the user-defined area
}

} // namespace

// Sums log-likelihoods for reading the bytes as Shift_JIS. ASCII scores -3 a byte, A1..DF score as
// kana in context, and leads 81..9F or E0..FC start a double-byte character. Any other byte (80,
// A0, FD..FF) or a broken pair gives kInvalid.
double ByteTextCharset::japaneseScore(const std::string& bytes) {
    double score = 0;
    uint8_t prev = 0, beforePrev = 0;
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const auto b = uint8_t(bytes[i]);
        if (b < 0x80) {
            score -= 3.0;
            // After ASCII, prev is 0 and the byte before it moves back one place, so a kana that
            // follows counts as standing at the start.
            beforePrev = prev;
            prev = 0;
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            score += kanaScore(b, prev, beforePrev);
            beforePrev = prev;
            prev = b;
            ++i;
        } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
            if (i + 1 >= n)
                return kInvalid;
            const auto t = uint8_t(bytes[i + 1]);
            if (t < 0x40 || t == 0x7F || t > 0xFC)
                return kInvalid;
            score += sjisPairScore(b, t);
            // A double-byte character clears both, so a mark after a kanji scores as out of place.
            beforePrev = prev = 0;
            i += 2;
        } else {
            return kInvalid;
        }
    }
    return score;
}

namespace {

// Whether every two-byte character of a GB18030 reading is one of the common simplified
// hanzi (the other bytes being ASCII).
bool onlyCommonHanzi(const std::string& bytes) {
    // Empty text, or text of ASCII only, passes. Any non-ASCII byte must start a two-byte pair
    // that converts to a common simplified hanzi. A traditional entry, a rare hanzi or a pair that
    // will not convert fails.
    for (size_t i = 0; i < bytes.size();) {
        if (uint8_t(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size())
            return false;
        auto hanzi = text::fromCharset(bytes.substr(i, 2), "GB18030");
        if (!hanzi)
            return false;
        auto it = hanziRanks().find(*hanzi);
        if (it == hanziRanks().end() || it->second.traditional)
            return false;
        i += 2;
    }
    return true;
}

// Whether valid UTF-8 holds only ASCII and two-byte characters (U+0080..U+07FF: accented
// Latin, Greek, Cyrillic, Hebrew, Arabic), none of them beside an ASCII letter.
bool onlyLoneTwoByteLetters(const std::string& bytes) {
    // UTF-8 validity is assumed, so each two-byte character is its lead at i and its continuation
    // at i+1. Its neighbours are therefore at i-1 and i+2.
    auto asciiLetter = [&](size_t i) { return i < bytes.size() && std::isalpha(uint8_t(bytes[i])); };
    for (size_t i = 0; i < bytes.size();) {
        const auto b = uint8_t(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // C2..DF are the only leads of two-byte UTF-8 characters. Anything longer fails.
        if (b < 0xC2 || b > 0xDF)
            return false;
        // In "café", the é follows 'f', so the text counts as accented Latin and fails.
        if ((i > 0 && asciiLetter(i - 1)) || asciiLetter(i + 2))
            return false; // a word of Latin letters with accents
        i += 2;
    }
    return true;
}

} // namespace

// Chooses among UTF-8, GB18030 and Shift_JIS, and returns the charset's name.
std::string ByteTextCharset::guess(const std::string& bytes) {
    // GB18030 text is valid UTF-8 now and then: common hanzi whose two bytes happen to
    // form two-byte UTF-8 characters ("谢谢" is "лл"). Such a UTF-8 reading is a few
    // letters of a non-Latin script standing alone; the hanzi reading wins then.
    if (text::isValidUtf8(bytes))
        return onlyLoneTwoByteLetters(bytes) && onlyCommonHanzi(bytes) ? "GB18030" : "UTF-8";
    const double chinese = chineseScore(bytes);
    const double japanese = japaneseScore(bytes);
    // Shift_JIS wins only if its reading is valid, beats the Chinese score by more than 6.4 and
    // converts as a whole. With Chinese at -20, Japanese at -14 gives GB18030, since -14 is not
    // above -13.6, while Japanese at -13 gives Shift_JIS.
    if (japanese > kInvalid && japanese > chinese + kChineseHeadStart && text::fromCharset(bytes, "Shift_JIS"))
        return "Shift_JIS";
    // This is also the answer when both readings are invalid.
    return "GB18030";
}

} // namespace morvane
