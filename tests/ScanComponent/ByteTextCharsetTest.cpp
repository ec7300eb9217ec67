// Code text without a character set marker that is not UTF-8: Chinese (GB18030) and
// Japanese (Shift_JIS) texts are read as their writers meant, with no setting. The
// Chinese table is everyday text of every kind a code holds (words, names, addresses,
// menu items, notices); the Japanese one katakana words in half-width and full-width
// forms and kana with kanji.
#include "ScanComponent/ByteTextCharset.h"
#include "platform/Encoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>

namespace morvane::test {
namespace {

// The UTF-8 text in `charset`'s bytes (ICU's converter, as a code writer would use).
std::string encoded(const std::string& utf8, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> to(ucnv_open(charset, &status), &ucnv_close);
    std::unique_ptr<UConverter, decltype(&ucnv_close)> from(ucnv_open("UTF-8", &status), &ucnv_close);
    std::string out(utf8.size() * 4 + 8, '\0');
    char* target = out.data();
    const char* source = utf8.data();
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, utf8.data() + utf8.size(), nullptr,
                   nullptr, nullptr, nullptr, true, true, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << utf8;
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

void expectReadAs(const std::string& utf8, const char* charset) {
    SCOPED_TRACE(utf8);
    const std::string bytes = encoded(utf8, charset);
    const std::string chosen = ByteTextCharset::guess(bytes);
    EXPECT_EQ(chosen, charset) << "Chinese " << ByteTextCharset::chineseScore(bytes) << ", Japanese "
                               << ByteTextCharset::japaneseScore(bytes);
    EXPECT_EQ(text::fromCharset(bytes, chosen.c_str()).value_or("?"), utf8);
}

TEST(ByteTextCharsetTest, ChineseTextsReadAsChinese) {
    const char* const texts[] = {
        "你好",
        "谢谢",
        "欢迎光临",
        "中华人民共和国",
        "北京大学",
        "人工智能",
        "二维码",
        "手机号码",
        "电子邮件",
        "网上银行",
        "会员卡",
        "优惠券",
        "停车场",
        "地铁站",
        "火车票",
        "飞机场",
        "图书馆",
        "博物馆",
        "医院",
        "学校",
        "幼儿园",
        "超市",
        "银行卡",
        "身份证",
        "营业执照",
        "产品说明书",
        "生产日期",
        "保质期",
        "使用方法",
        "注意事项",
        "王小明",
        "李娜",
        "张伟",
        "刘洋",
        "陈静",
        "杨帆",
        "赵磊",
        "黄丽",
        "周杰",
        "吴刚",
        "徐涛",
        "孙悦",
        "马超",
        "朱丹",
        "胡军",
        "郭晶晶",
        "何炅",
        "高峰",
        "林志玲",
        "罗永浩",
        "梁朝伟",
        "宋佳",
        "郑爽",
        "谢娜",
        "韩寒",
        "北京市朝阳区",
        "上海市浦东新区",
        "广州市天河区",
        "深圳市南山区科技园",
        "杭州市西湖区文三路",
        "成都市武侯区",
        "南京市鼓楼区中山路",
        "武汉市洪山区珞喻路",
        "西安市雁塔区",
        "重庆市渝中区解放碑",
        "天津市和平区",
        "苏州工业园区",
        "长沙市岳麓区",
        "郑州市金水区",
        "青岛市市南区",
        "厦门市思明区",
        "昆明市五华区",
        "沈阳市和平区",
        "哈尔滨市南岗区",
        "大连市中山区",
        "济南市历下区",
        "合肥市蜀山区",
        "福州市鼓楼区",
        "南昌市东湖区",
        "贵阳市云岩区",
        "宫保鸡丁",
        "鱼香肉丝",
        "麻婆豆腐",
        "红烧肉",
        "糖醋排骨",
        "西红柿炒鸡蛋",
        "青椒土豆丝",
        "水煮鱼",
        "回锅肉",
        "酸辣汤",
        "小笼包",
        "炸酱面",
        "牛肉面",
        "扬州炒饭",
        "北京烤鸭",
        "东坡肉",
        "清蒸鲈鱼",
        "干煸四季豆",
        "蚝油生菜",
        "皮蛋瘦肉粥",
        "珍珠奶茶",
        "冰镇可乐",
        "鲜榨橙汁",
        "蛋炒饭",
        "凉拌黄瓜",
        "扫一扫",
        "关注我们",
        "官方网站",
        "联系电话",
        "客服热线",
        "免费领取",
        "限时抢购",
        "欢迎下次光临",
        "请出示付款码",
        "祝您生日快乐",
        "新年快乐",
        "恭喜发财",
        "万事如意",
        "身体健康",
        "工作顺利",
        // Traditional forms, as GBK writes them among its added characters.
        "學張",
        "張學友",
        "臺灣",
        "香港特別行政區",
        "學習",
        "國際機場",
        "繁體中文",
        "謝謝",
    };
    static_assert(std::size(texts) >= 100);
    for (const char* t : texts)
        expectReadAs(t, "GB18030");
}

TEST(ByteTextCharsetTest, JapaneseTextsReadAsJapanese) {
    const char* const texts[] = {
        "ﾄｳｷｮｳ",
        "ｺｰﾋｰ",
        "ﾃｽﾄ",
        "ｱﾒﾘｶ",
        "ﾒｰﾙｱﾄﾞﾚｽ",
        "ﾎﾃﾙ",
        "ﾊﾟｿｺﾝ",
        "ｽﾏｰﾄﾌｫﾝ",
        "ｲﾝﾀｰﾈｯﾄ",
        "ｸﾚｼﾞｯﾄｶｰﾄﾞ",
        "ﾚｽﾄﾗﾝ",
        "ﾃﾞﾊﾟｰﾄ",
        "ｺﾝﾋﾞﾆ",
        "ﾎｰﾑﾍﾟｰｼﾞ",
        "ｷｬﾝﾍﾟｰﾝ",
        "ﾎﾟｲﾝﾄｶｰﾄﾞ",
        "ｱｲｽｸﾘｰﾑ",
        "ﾁｮｺﾚｰﾄ",
        "カタカナ",
        "コーヒー",
        "テレビ",
        "東京都千代田区",
        "こんにちは",
        "ありがとうございます",
        "日本語のテキスト",
        "営業時間のご案内",
        "お問い合わせ",
        "山田太郎",
        "ｲﾗｽﾄ入りｶﾗｰQRｺｰﾄﾞ",
        "TEL 03-1234-5678 ﾔﾏﾀﾞ",
        "ﾎｰﾑﾍﾟｰｼﾞはこちら",
        "ｶﾌﾞｼｷｶﾞｲｼｬ ﾔﾏﾀﾞ",
        "ﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸ",
        "ｵﾄﾞｹｻｷ",
        "ﾆﾎﾝｺﾞ",
        "ｻﾝﾌﾟﾙ",
        "ﾃﾞｰﾀ",
        "ﾌﾟﾚｾﾞﾝﾄ",
    };
    static_assert(std::size(texts) >= 30);
    for (const char* t : texts)
        expectReadAs(t, "Shift_JIS");
}

// Four half-width katakana are two GB2312 hanzi as well; when both are everyday hanzi the
// Chinese reading wins (most codes without a marker are Chinese): "ｶﾀｶﾅ" reads as
// "独杜" and "ｻｯｶｰ" as "化栋". A longer text tips the balance.
TEST(ByteTextCharsetTest, FourHalfWidthKanaStayChineseWhenTheHanziAreCommon) {
    EXPECT_EQ(ByteTextCharset::guess(encoded("ｶﾀｶﾅ", "Shift_JIS")), "GB18030");
    EXPECT_EQ(ByteTextCharset::guess(encoded("ｻｯｶｰ", "Shift_JIS")), "GB18030");
    EXPECT_EQ(ByteTextCharset::guess(encoded("ｶﾀｶﾅﾃﾞ", "Shift_JIS")), "Shift_JIS");
}

TEST(ByteTextCharsetTest, Utf8StaysUtf8UnlessItIsLoneLettersOverCommonHanzi) {
    for (const char* utf8 : {"привет мир", "café crème", "Ελληνικά", "中文测试", "日本語テキスト"})
        EXPECT_EQ(ByteTextCharset::guess(utf8), "UTF-8") << utf8;
    // "谢谢" and "医院" in GB18030 are valid UTF-8 ("лл" and "ҽԺ").
    EXPECT_EQ(ByteTextCharset::guess("\xd0\xbb\xd0\xbb"), "GB18030");
    EXPECT_EQ(ByteTextCharset::guess("\xd2\xbd\xd4\xba"), "GB18030");
}

TEST(ByteTextCharsetTest, BytesValidInOnlyOneCharacterSetTakeIt) {
    EXPECT_EQ(ByteTextCharset::guess("\xc3\xbd\xc4"), "Shift_JIS");           // "ﾃｽﾄ": an odd byte ends GB18030
    EXPECT_EQ(ByteTextCharset::guess("\xd6\xd0\xce\xc4\xfe\xfe"), "GB18030"); // FE FE is no Shift_JIS
    EXPECT_EQ(ByteTextCharset::guess("\x80\xff"), "GB18030");                 // neither: the default
}

} // namespace
} // namespace morvane::test
