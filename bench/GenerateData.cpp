/*
 * Builds and maintains a benchmark data folder: the program's own OpenDatabase creates an empty
 * database, then a raw SQLite connection fills it with name lists, products, customers and
 * delivery notes with their lines. All values come from one seeded splitmix64 generator drawn in a
 * fixed order, so equal sizes give equal data except for the dates, which end on the day of
 * generation. Ensure checks the sizes, then either reuses a folder that IsReady accepts or calls
 * generate, and writes the bench-data.ini marker last. IsReady compares that marker with the
 * schema and generator versions, the current month and the database's row counts. RemoveSavedNotes
 * deletes notes whose number starts with SavedNotePrefix.
 */
#include "GenerateData.h"

#include "RawSqlite.h"

#include "common/Money.h"
#include "config/AppPaths.h"
#include "delivery/DeliveryNote.h"
#include "store/ADOHelper.h"
#include "store/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Raise when the generated data changes, so that old data folders are made afresh.
constexpr int kGeneratorVersion = 1;

using Words = std::vector<std::string>;

// Deterministic, so that every generation gives the same data.
class TRandom
{
public:
    // The whole sequence follows from the seed: the same seed always yields the same numbers in
    // the same order.
    explicit TRandom(uint64_t seed) : m_state(seed) {}

    // Each call adds a fixed odd constant to the state and then scrambles the sum with the
    // splitmix64 xor-shift and multiply steps; unsigned overflow wraps, which is defined
    // behaviour.
    uint64_t next() // splitmix64
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // n must be positive, because the modulo by zero is undefined; the result lies in 0 to n-1.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // hi must not be below lo; between(-s, s) with s equal to 0 always gives lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); } // both ends included
    // Keeps the top 53 bits and scales them by 2^-53, so the result lies in [0, 1) and is never 1.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // True for 'percent' of the 100 equally likely values: chance(12) holds when below(100) gives
    // 0 to 11.
    bool chance(int percent) { return below(100) < percent; }
    const std::string &pick(const Words &words)
    {
        // The list must not be empty. Empty strings in a list are real choices that add nothing to
        // a name, so screwGrades, with three empty entries of eight, leaves the grade out three
        // times in eight.
        return words[static_cast<size_t>(below(static_cast<int>(words.size())))];
    }
    // An index in [0, n) where small indexes come up more often (regular customers, best sellers).
    int skewed(int n, double power)
    {
        // Raising a [0, 1) draw to a power above 1 pushes it towards 0. With power 2 and n = 1000,
        // a draw of 0.5 gives index 250, so half of all draws fall in the first quarter.
        const int i = static_cast<int>(n * std::pow(unit(), power));
        // Clamps the index in case the floating-point product rounds up to n.
        return i < n ? i : n - 1;
    }

private:
    uint64_t m_state;
};

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// A price between lo and hi cents, rounded the way shops price things.
int64_t priceBetween(TRandom &r, int64_t lo, int64_t hi)
{
    // A uniform value in [lo, hi), truncated to whole cents. Values of 10000 cents and more are
    // cut to whole hundreds of cents and values of 1000 and more to tens, so 12345 becomes 12300,
    // 1234 becomes 1230, and 123 stays as it is.
    int64_t cents = lo + static_cast<int64_t>(r.unit() * static_cast<double>(hi - lo));
    if (cents >= 10000)
        cents = cents / 100 * 100;
    else if (cents >= 1000)
        cents = cents / 10 * 10;
    // The floor of one cent keeps every generated price positive.
    return cents < 1 ? 1 : cents;
}

// ---- products -------------------------------------------------------------

struct TProductSeed
{
    std::string name, unit, remark;
    // Price in cents, the unit the line amounts below are computed in.
    int64_t price = 0;
};

// Unit and price of a piece priced between lo and hi cents; packs and boxes
// hold several pieces and cost more.
void pieceUnit(TRandom &r, TProductSeed &p, int64_t lo, int64_t hi, bool byWeight = false)
{
    // u runs from 0 to 9. Values 0 to 5 give a piece. When hi is above 5000, values 6 and 7 also
    // give a piece, so dear items are never sold by the pack. Otherwise 6 and 7 give a pack at 8
    // times the range. A value of 8, or 9 without byWeight, gives a box at 30 times the range.
    // Only a 9 with byWeight gives the weight unit, priced 1500 to 6000 cents whatever lo and hi
    // are.
    const int u = r.below(10);
    if (u < 6 || (hi > 5000 && u < 8)) {
        p.unit = "个";
        p.price = priceBetween(r, lo, hi);
    } else if (u < 8) {
        p.unit = "包";
        p.price = priceBetween(r, lo * 8, hi * 8);
    } else if (u < 9 || !byWeight) {
        p.unit = "箱";
        p.price = priceBetween(r, lo * 30, hi * 30);
    } else {
        p.unit = "千克";
        p.price = priceBetween(r, 1500, 6000);
    }
}

// Builds a fastener name from grade, material, kind and size lists. Screws carry a diameter and a
// length, nuts and washers a diameter only, and rivets their own diameter and length lists.
TProductSeed fastener(TRandom &r)
{
    static const Words screwGrades = {"", "", "", "国标", "加厚", "8.8级", "12.9级", "加长"};
    static const Words nutGrades = {"", "", "国标", "加厚"};
    static const Words materials = {"不锈钢", "304不锈钢", "316不锈钢", "镀锌", "热镀锌",
                                    "碳钢",   "发黑",      "镀镍",      "黄铜", "尼龙"};
    static const Words screws = {"螺丝", "自攻螺丝", "内六角螺丝", "十字盘头螺丝", "沉头螺丝", "外六角螺栓",
                                 "螺栓", "膨胀螺丝", "机牙螺丝",   "组合螺丝",     "全牙螺杆"};
    static const Words nuts = {"螺母", "法兰螺母", "防松螺母", "平垫片", "弹簧垫片", "蝶形螺母", "盖形螺母"};
    static const Words rivets = {"拉铆钉", "实心铆钉", "抽芯铆钉"};
    static const Words diameters = {"M3", "M4", "M5", "M6", "M8", "M10", "M12", "M14", "M16", "M20"};
    static const Words lengths = {"6",  "8",  "10", "12", "16", "20", "25",  "30",  "35",
                                  "40", "45", "50", "60", "70", "80", "100", "120", "150"};
    static const Words rivetDiameters = {"2.4", "3.2", "4.0", "4.8", "5.0", "6.4"};
    static const Words rivetLengths = {"6", "8", "10", "12", "14", "16", "20"};

    TProductSeed p;
    // 0 to 49 gives a screw (50 %), 50 to 87 a nut or washer (38 %), and 88 to 99 a rivet (12 %).
    const int kind = r.below(100);
    if (kind < 50)
        p.name = r.pick(screwGrades) + r.pick(materials) + r.pick(screws) + " " + r.pick(diameters) + "×" +
                 r.pick(lengths);
    else if (kind < 88)
        p.name = r.pick(nutGrades) + r.pick(materials) + r.pick(nuts) + " " + r.pick(diameters);
    else
        p.name = r.pick(nutGrades) + r.pick(materials) + r.pick(rivets) + " Φ" + r.pick(rivetDiameters) +
                 "×" + r.pick(rivetLengths);
    // 5 to 300 cents a piece. byWeight lets a tenth of the fasteners be sold by weight.
    pieceUnit(r, p, 5, 300, true);
    return p;
}

// Plumbing goods: 55 % are plastic and take an outer-diameter size, the rest are metal and take a
// nominal size. A pressure rating is appended only when the drawn one is not empty.
TProductSeed plumbing(TRandom &r)
{
    static const Words grades = {"", "", "国标", "加厚", "冷水", "热水"};
    static const Words plastics = {"PVC", "PPR", "PE", "UPVC"};
    static const Words metals = {"镀锌", "不锈钢", "黄铜", "铸铁"};
    static const Words items = {"水管",   "弯头", "三通", "直接", "异径直接", "球阀",     "闸阀",
                                "止回阀", "法兰", "管卡", "活接", "堵头",     "内丝弯头", "外丝直接"};
    static const Words nominal = {"DN15", "DN20", "DN25", "DN32", "DN40", "DN50", "DN65", "DN80", "DN100"};
    static const Words outer = {"Φ20", "Φ25", "Φ32", "Φ40", "Φ50", "Φ63", "Φ75", "Φ90", "Φ110", "Φ160"};

    static const Words brands = {"", "", "联塑", "伟星", "日丰", "金德", "公元", "中财"};
    static const Words ratings = {"", "", "1.0MPa", "1.6MPa", "2.5MPa"};

    TProductSeed p;
    const bool plastic = r.chance(55);
    // item and rating are drawn into locals because they are needed after the name is built: the
    // rating for the empty test, the item for the unit choice.
    const std::string &item = r.pick(items);
    const std::string &rating = r.pick(ratings);
    p.name = r.pick(brands) + r.pick(grades) + (plastic ? r.pick(plastics) : r.pick(metals)) + item + " " +
             (plastic ? r.pick(outer) : r.pick(nominal)) + (rating.empty() ? "" : " " + rating);
    // Only the first entry of items is sold by length, at 300 to 5000 cents a metre. Every other
    // item goes through pieceUnit with a top price above 5000, so it is sold by the piece (80 %)
    // or the box (20 %), never by the pack.
    if (item == "水管") {
        p.unit = "米";
        p.price = priceBetween(r, 300, 5000);
    } else {
        pieceUnit(r, p, 150, 30000);
    }
    return p;
}

TProductSeed electrical(TRandom &r)
{
    // Each kind carries its own grade and variant lists, and either a fixed unit or a piece price
    // range.
    struct Item
    {
        std::string name;
        Words grades, variants;
        std::string unit; // empty: pieces, packs or boxes
        // Price range in cents. For a fixed unit it is the price of that unit; otherwise pieceUnit
        // scales it for packs and boxes.
        int64_t lo, hi;
    };
    static const std::vector<Item> items = {
        {"电线",
         {"铜芯", "阻燃", "国标铜芯", ""},
         {"BV1.5平方", "BV2.5平方", "BV4平方", "BV6平方", "BVR2.5平方", "RVV2×1.0", "RVV3×1.5", "RVV3×2.5",
          "RVV5×4"},
         "米",
         150,
         2000},
        {"开关",
         {"86型", "白色", "金色", "拉丝", ""},
         {"单开单控", "双开单控", "三开单控", "单开双控", "双开双控"},
         "",
         500,
         3000},
        {"插座",
         {"86型", "白色", "金色", "拉丝", ""},
         {"五孔 10A", "三孔 16A", "USB五孔", "带开关五孔", "四位 3米"},
         "",
         600,
         6000},
        {"断路器",
         {"小型", "漏电", ""},
         {"1P 16A", "1P 20A", "1P 32A", "2P 16A", "2P 32A", "2P 63A", "3P 63A", "3P 100A"},
         "",
         1500,
         20000},
        {"LED灯泡", {"E27", "B22", "暖光", "白光"}, {"5W", "9W", "12W", "18W", "24W", "36W"}, "", 300, 3000},
        {"线管", {"PVC", "阻燃", ""}, {"Φ16", "Φ20", "Φ25", "Φ32"}, "米", 100, 800},
        {"绝缘胶带", {"黑色", "红色", "蓝色", "黄绿"}, {"18mm×10m", "18mm×20m", "18mm×30m"}, "", 150, 800},
        {"接线端子", {"铜", "冷压", ""}, {"OT-1.5", "OT-2.5", "OT-4", "UT-1.5", "UT-2.5", "SC-6"}, "", 5, 80},
    };
    static const Words brands = {"",       "公牛", "正泰", "德力西", "飞雕", "西门子",
                                 "施耐德", "欧普", "雷士", "远东",   "熊猫"};
    static const Words colours = {"", "", "白色", "黑色", "灰色", "香槟金"};
    // Every kind in items is equally likely, whatever its list sizes.
    const Item &item = items[static_cast<size_t>(r.below(static_cast<int>(items.size())))];
    const std::string &colour = r.pick(colours);
    TProductSeed p;
    p.name = r.pick(brands) + r.pick(item.grades) + item.name + " " + r.pick(item.variants) +
             (colour.empty() ? "" : " " + colour);
    // A fixed unit skips pieceUnit. Without byWeight, no electrical item is ever sold by weight.
    if (!item.unit.empty()) {
        p.unit = item.unit;
        p.price = priceBetween(r, item.lo, item.hi);
    } else {
        pieceUnit(r, p, item.lo, item.hi);
    }
    return p;
}

// Tools cost 300 to 15000 cents a piece. Because 15000 is above 5000, pieceUnit gives pieces 80 %
// of the time and boxes otherwise.
TProductSeed tool(TRandom &r)
{
    static const Words materials = {"", "", "铬钒钢", "高速钢", "合金", "碳钢", "工业级"};
    static const std::vector<std::pair<std::string, Words>> items = {
        {"活动扳手", {"6寸", "8寸", "10寸", "12寸", "15寸"}},
        {"梅花扳手", {"8-10", "10-12", "12-14", "14-17", "17-19", "22-24"}},
        {"开口扳手", {"8-10", "10-12", "12-14", "14-17", "17-19", "22-24"}},
        {"内六角扳手", {"1.5mm", "2mm", "2.5mm", "3mm", "4mm", "5mm", "6mm", "8mm", "10mm", "9件套"}},
        {"十字螺丝刀", {"PH0×75", "PH1×100", "PH2×150", "PH2×200"}},
        {"一字螺丝刀", {"3×75", "5×100", "6×150"}},
        {"钢丝钳", {"6寸", "7寸", "8寸"}},
        {"尖嘴钳", {"5寸", "6寸", "8寸"}},
        {"麻花钻头",
         {"Φ1.0", "Φ1.5", "Φ2.0", "Φ2.5", "Φ3.0", "Φ3.5", "Φ4.0", "Φ4.5", "Φ5.0", "Φ5.5", "Φ6.0", "Φ6.5",
          "Φ7.0", "Φ8.0", "Φ8.5", "Φ10.0", "Φ10.5", "Φ12.0", "Φ13.0"}},
        {"冲击钻头", {"Φ6×110", "Φ8×150", "Φ10×160", "Φ12×210", "Φ14×260"}},
        {"切割片", {"105×1.2×16", "125×1.2×22", "355×3×25"}},
        {"砂轮片", {"100×6×16", "125×6×22"}},
        {"卷尺", {"3m", "5m", "7.5m", "10m"}},
        {"美工刀", {"9mm", "18mm", "25mm"}},
    };
    static const Words brands = {"",     "",     "世达", "史丹利", "长城精工",
                                 "得力", "捷科", "宝工", "博世",   "东成"};
    // The structured binding refers to the pair inside the static vector, so nothing is copied and
    // the reference stays valid.
    const auto &[name, variants] = items[static_cast<size_t>(r.below(static_cast<int>(items.size())))];
    TProductSeed p;
    p.name = r.pick(brands) + r.pick(materials) + name + " " + r.pick(variants);
    pieceUnit(r, p, 300, 15000);
    return p;
}

// The finish is drawn into a local so that an empty finish adds no trailing space to the name.
TProductSeed doorHardware(TRandom &r)
{
    static const Words materials = {"不锈钢", "304不锈钢", "锌合金", "铝合金", "黄铜", "铁镀铬", "太空铝"};
    static const std::vector<std::pair<std::string, Words>> items = {
        {"合页", {"3寸×2.0", "3寸×2.5", "4寸×2.5", "4寸×3.0", "5寸×3.0"}},
        {"拉手", {"96mm", "128mm", "160mm", "192mm", "224mm"}},
        {"门锁", {"执手锁", "球形锁", "分体锁", "静音锁"}},
        {"门吸", {"地吸", "墙吸", "隐形"}},
        {"抽屉滑轨", {"10寸", "12寸", "14寸", "16寸", "18寸", "20寸", "22寸"}},
        {"插销", {"2寸", "3寸", "4寸", "6寸", "8寸"}},
        {"闭门器", {"45kg", "65kg", "85kg"}},
        {"地弹簧", {"标准型", "重型"}},
    };
    static const Words brands = {"", "", "固特", "雅洁", "汇泰龙", "顶固", "百隆", "东泰"};
    static const Words finishes = {"", "拉丝", "亮光", "黑色", "金色", "青古铜"};
    const auto &[name, variants] = items[static_cast<size_t>(r.below(static_cast<int>(items.size())))];
    const std::string &finish = r.pick(finishes);
    TProductSeed p;
    p.name = r.pick(brands) + r.pick(materials) + name + " " + r.pick(variants) +
             (finish.empty() ? "" : " " + finish);
    pieceUnit(r, p, 200, 20000);
    return p;
}

TProductSeed transmission(TRandom &r)
{
    static const Words makers = {"", "哈尔滨", "洛阳", "人本", "进口"};
    TProductSeed p;
    // Four equally likely kinds: bearings and belts by the piece, chains and wire rope by the
    // metre.
    switch (r.below(4)) {
    case 0: {
        static const Words series = {"60", "62", "63"};
        // The bearing number joins a series, a 0 or 1 and one digit: "62", "0" and 5 give 6205.
        p.name = r.pick(makers) + "深沟球轴承 " + r.pick(series) + (r.chance(50) ? "0" : "1") +
                 std::to_string(r.below(10));
        pieceUnit(r, p, 300, 8000);
        break;
    }
    case 1: {
        static const Words sizes = {"06B", "08B", "10A", "12A", "16A"};
        // Both arms of the conditional are character pointers, so the second literal is wrapped in
        // std::string to make + concatenate instead of adding two pointers.
        p.name = (r.chance(50) ? "单排" : "双排") + std::string("链条 ") + r.pick(sizes);
        p.unit = "米";
        p.price = priceBetween(r, 1500, 12000);
        break;
    }
    case 2: {
        static const Words sizes = {"A-1000", "A-1250", "B-1500", "B-2000", "C-2500", "SPZ-1120"};
        p.name = r.pick(makers) + "三角带 " + r.pick(sizes);
        pieceUnit(r, p, 800, 6000);
        break;
    }
    default: {
        static const Words materials = {"镀锌", "不锈钢", "包塑"};
        static const Words sizes = {"Φ4", "Φ6", "Φ8", "Φ10", "Φ12", "Φ16"};
        p.name = r.pick(materials) + "钢丝绳 " + r.pick(sizes);
        p.unit = "米";
        p.price = priceBetween(r, 80, 2500);
        break;
    }
    }
    return p;
}

// Each kind pairs a list of prefixes that go before its name with a list of sizes or variants that
// go after it.
TProductSeed consumable(TRandom &r)
{
    static const std::vector<std::pair<std::string, std::pair<Words, Words>>> items = {
        {"劳保手套", {{"尼龙", "棉纱", "丁腈浸胶", "乳胶"}, {"12双", "24双", "36双"}}},
        {"扎带",
         {{"尼龙", "不锈钢", "白色", "黑色"}, {"3×100", "4×150", "4×200", "5×250", "8×300", "8×400"}}},
        {"O型密封圈", {{"丁腈", "氟胶", "硅胶"}, {"10×1.5", "16×2", "20×2.5", "25×3", "32×3.5"}}},
        {"焊条", {{"", "碳钢", "不锈钢"}, {"J422 Φ2.5", "J422 Φ3.2", "J422 Φ4.0", "J506 Φ3.2"}}},
        {"玻璃胶", {{"中性", "酸性", "防霉"}, {"透明", "白色", "黑色", "瓷白"}}},
        {"生料带", {{"", "加厚"}, {"10m", "20m", "30m"}}},
        {"砂纸", {{"干磨", "水磨"}, {"80目", "120目", "240目", "400目", "800目", "1200目"}}},
        {"防锈剂", {{"", "强力"}, {"450ml", "500ml"}}},
    };
    // The second member of each pair is itself a pair: first holds the prefixes, second the
    // variants.
    const auto &[name, words] = items[static_cast<size_t>(r.below(static_cast<int>(items.size())))];
    TProductSeed p;
    p.name = r.pick(words.first) + name + " " + r.pick(words.second);
    pieceUnit(r, p, 50, 3000);
    return p;
}

// A product of a kind drawn by the shop's mix, with a name not used yet. Small
// kinds run out of names first; their share then goes to pipe fittings, which
// have names enough.
TProductSeed product(TRandom &r, std::unordered_set<std::string> &names)
{
    using Maker = TProductSeed (*)(TRandom &);
    // The weights add up to 100. A draw walks down the list subtracting weights: c = 65 passes
    // fasteners (35 left) and plumbing (5 left), then 5 < 13 picks electrical. The plumbing
    // default would only be kept if the weights summed to less than 100.
    static const std::vector<std::pair<int, Maker>> mix = {
        {30, fastener},     {30, plumbing},    {13, electrical}, {9, tool},
        {12, doorHardware}, {3, transmission}, {3, consumable}};
    // Six of the twelve entries are empty, so about half the products get no remark.
    static const Words remarks = {"",         "",     "",     "",     "",       "",
                                  "厂家直销", "现货", "进口", "热销", "需预订", "特价"};
    int c = r.below(100);
    Maker make = plumbing;
    for (const auto &[weight, maker] : mix) {
        if (c < weight) {
            make = maker;
            break;
        }
        c -= weight;
    }
    TProductSeed p = make(r);
    // First up to 50 more draws of the same kind, then up to 1000 plumbing draws. Each redraw uses
    // more random numbers, so a change to any word list shifts all later data.
    for (int tries = 0; names.count(p.name) && tries < 50; ++tries)
        p = make(r);
    for (int tries = 0; names.count(p.name) && tries < 1000; ++tries)
        p = plumbing(r);
    // names.size() grows by one with every product, so the appended number differs each time the
    // fallback is taken.
    if (names.count(p.name)) // more products than the word lists make: number the rest
        p.name += " 型号" + std::to_string(names.size() + 1);
    // Stored so that later calls reject this name. The remark is drawn after all retries.
    names.insert(p.name);
    p.remark = r.pick(remarks);
    return p;
}

// ---- customers ------------------------------------------------------------

struct TCity
{
    std::string name, areaCode;
    Words districts;
};

// Built once on first use. Each city gives the area code for landline numbers and the districts
// for addresses.
const std::vector<TCity> &cities()
{
    static const std::vector<TCity> list = {
        {"广州", "020", {"天河区", "白云区", "番禺区"}},
        {"深圳", "0755", {"宝安区", "龙岗区", "南山区"}},
        {"佛山", "0757", {"南海区", "顺德区", "禅城区"}},
        {"东莞", "0769", {"长安镇", "虎门镇", "塘厦镇"}},
        {"中山", "0760", {"小榄镇", "古镇镇", "石岐区"}},
        {"珠海", "0756", {"香洲区", "斗门区", "金湾区"}},
        {"惠州", "0752", {"惠城区", "惠阳区", "博罗县"}},
        {"江门", "0750", {"蓬江区", "新会区", "江海区"}},
        {"杭州", "0571", {"萧山区", "余杭区", "西湖区"}},
        {"宁波", "0574", {"鄞州区", "北仑区", "江北区"}},
        {"温州", "0577", {"鹿城区", "瓯海区", "龙湾区"}},
        {"义乌", "0579", {"稠城街道", "北苑街道", "江东街道"}},
        {"苏州", "0512", {"吴中区", "相城区", "工业园区"}},
        {"无锡", "0510", {"梁溪区", "锡山区", "惠山区"}},
        {"常州", "0519", {"武进区", "新北区", "天宁区"}},
        {"南京", "025", {"江宁区", "栖霞区", "雨花台区"}},
        {"上海", "021", {"闵行区", "嘉定区", "松江区"}},
        {"北京", "010", {"朝阳区", "丰台区", "大兴区"}},
        {"天津", "022", {"西青区", "津南区", "北辰区"}},
        {"成都", "028", {"武侯区", "金牛区", "成华区"}},
        {"重庆", "023", {"九龙坡区", "渝北区", "江北区"}},
        {"武汉", "027", {"江汉区", "洪山区", "汉阳区"}},
        {"长沙", "0731", {"雨花区", "岳麓区", "开福区"}},
        {"郑州", "0371", {"金水区", "二七区", "管城区"}},
        {"西安", "029", {"雁塔区", "未央区", "碑林区"}},
        {"青岛", "0532", {"李沧区", "城阳区", "黄岛区"}},
        {"济南", "0531", {"历下区", "天桥区", "槐荫区"}},
        {"厦门", "0592", {"思明区", "湖里区", "集美区"}},
        {"泉州", "0595", {"丰泽区", "鲤城区", "洛江区"}},
        {"福州", "0591", {"鼓楼区", "仓山区", "晋安区"}},
        {"合肥", "0551", {"蜀山区", "包河区", "瑶海区"}},
        {"南昌", "0791", {"青山湖区", "西湖区", "红谷滩区"}},
        {"昆明", "0871", {"五华区", "官渡区", "盘龙区"}},
        {"南宁", "0771", {"青秀区", "江南区", "西乡塘区"}},
        {"沈阳", "024", {"铁西区", "和平区", "浑南区"}},
    };
    return list;
}

struct TCustomerSeed
{
    std::string code, name, contact, phone, address;
};

// count random decimal digits; leading zeros are allowed.
std::string digits(TRandom &r, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>('0' + r.below(10));
    return s;
}

// 12 % of names are a surname with a title; the rest are a surname with a given name.
std::string personName(TRandom &r)
{
    static const Words surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙",
                                   "马", "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋",
                                   "唐", "许", "韩", "冯", "邓", "曹", "彭", "曾", "肖", "田", "董", "袁",
                                   "潘", "于", "蒋", "蔡", "余", "杜", "叶", "程", "苏", "魏", "吕", "丁",
                                   "任", "沈", "姚", "卢", "姜", "崔", "钟", "谭", "陆", "汪", "范", "金"};
    static const Words given = {"伟",   "芳",   "娜",   "敏",   "静",   "丽",   "强",   "磊",   "军",
                                "洋",   "勇",   "艳",   "杰",   "娟",   "涛",   "明",   "超",   "秀英",
                                "霞",   "平",   "刚",   "桂英", "建华", "国强", "志明", "海燕", "小红",
                                "建国", "永刚", "晓东", "文",   "斌",   "辉",   "鹏",   "华",   "红",
                                "玲",   "波",   "宁",   "亮",   "飞",   "云",   "琳",   "健",   "俊",
                                "浩",   "宇",   "欣",   "婷",   "雪",   "志强", "丽华", "春梅", "金凤"};
    static const Words titles = {"经理", "老板", "总", "师傅", "小姐"};
    const std::string &surname = r.pick(surnames);
    return r.chance(12) ? surname + r.pick(titles) : surname + r.pick(given);
}

// number becomes the customer code, zero-padded to five digits: 7 gives KH00007. Larger numbers
// simply print more digits, which the 16-byte buffer holds.
TCustomerSeed customer(TRandom &r, int number)
{
    static const Words brands = {
        "宏达", "永盛", "鑫源", "华兴", "金鹏",   "恒通",   "顺发",   "兴旺", "新科", "众诚", "利丰",
        "广源", "富华", "嘉禾", "隆昌", "德胜",   "振兴",   "明辉",   "盛世", "天成", "安达", "佳美",
        "荣昌", "鼎盛", "瑞丰", "联发", "建新",   "东方",   "金诚",   "汇通", "长城", "红星", "百川",
        "宏图", "伟业", "聚源", "万通", "福源",   "大成",   "合力",   "诚信", "恒昌", "永兴", "鸿运",
        "金桥", "新星", "正大", "宝丰", "泰和",   "昌盛",   "博远",   "卓越", "中原", "华南", "新世纪",
        "三友", "四海", "五洲", "八方", "金利来", "好运来", "家家乐", "顺心", "旺达", "通达"};
    static const Words trades = {"五金", "建材",   "机电", "水暖", "电器",     "装饰", "贸易", "工贸",
                                 "机械", "不锈钢", "电气", "管道", "劳保用品", "灯饰", "门窗", "工具"};
    static const Words forms = {"有限公司", "有限公司", "商行", "经营部", "门市部", "批发部", "贸易行"};
    static const Words shops = {"五金店", "建材店", "水暖店", "电器行", "五金商店", "装饰材料店"};
    static const Words roads = {"人民", "建设", "解放", "中山", "工业", "环城", "新华",
                                "胜利", "和平", "文化", "长江", "黄河", "滨江", "振兴",
                                "发展", "创业", "科技", "五一", "光明", "友谊"};
    static const Words roadKinds = {"路", "大道", "东路", "西路", "南路", "北路", "街"};

    const TCity &city = cities()[static_cast<size_t>(r.below(static_cast<int>(cities().size())))];
    TCustomerSeed c;
    char code[16];
    std::snprintf(code, sizeof code, "KH%05d", number);
    c.code = code;
    // A quarter of customers are shops named after city and brand; the rest add a trade and a
    // company form.
    c.name = city.name + r.pick(brands) + (r.chance(25) ? r.pick(shops) : r.pick(trades) + r.pick(forms));
    c.contact = personName(r);
    // Three quarters get a mobile number: a two-digit prefix and 9 digits, 11 in all. The rest get
    // the city's area code, a dash, a first digit from 2 to 8 and 7 more digits.
    if (r.chance(75)) {
        static const Words mobile = {"13", "15", "18", "17", "19"};
        c.phone = r.pick(mobile) + digits(r, 9);
    } else {
        c.phone = city.areaCode + "-" + std::to_string(r.between(2, 8)) + digits(r, 7);
    }
    c.address = city.name + "市" + r.pick(city.districts) + r.pick(roads) + r.pick(roadKinds) +
                std::to_string(r.between(1, 999)) + "号";
    // One in five addresses gains a building and shop number (case 0), one in five a market-hall
    // stall (case 1), and three in five stay as they are.
    switch (r.below(5)) {
    case 0:
        // 'A' plus 0 to 5 gives a building letter from A to F.
        c.address += std::string(1, static_cast<char>('A' + r.below(6))) + "栋" +
                     std::to_string(r.between(1, 30)) + "号铺";
        break;
    case 1:
        c.address +=
            "五金机电城" + std::to_string(r.between(1, 9)) + "区" + std::to_string(r.between(1, 99)) + "号";
        break;
    default:
        break;
    }
    return c;
}

// ---- notes ----------------------------------------------------------------

// Lines per note: 1 to 50, summing to exactly the requested number of lines.
std::vector<int> lineCounts(TRandom &r, int notes, qint64 lines)
{
    // The integer mean, for example 12 for 1000 notes with 12345 lines. spread is the largest
    // offset that keeps every first count within 1 to 50: with a mean of 12 it is 11, so counts
    // start at 1 to 23.
    const int mean = static_cast<int>(lines / notes);
    const int spread = std::min(mean - 1, 50 - mean);
    std::vector<int> counts(static_cast<size_t>(notes));
    qint64 sum = 0;
    for (int &c : counts) {
        c = mean + r.between(-spread, spread);
        sum += c;
    }
    // Moves one line at a time on randomly chosen notes until the sum matches. Notes already at a
    // limit are skipped without change. The loop ends only when lines lies between notes and notes
    // × MaxLines, which Ensure checks before generation.
    while (sum != lines) {
        int &c = counts[static_cast<size_t>(r.below(notes))];
        if (sum < lines && c < TDeliveryNote::MaxLines) {
            ++c;
            ++sum;
        } else if (sum > lines && c > 1) {
            --c;
            --sum;
        }
    }
    return counts;
}

// Formats "YYYY-MM-DD HH:MM:SS". secondOfDay 28890 (8 × 3600 + 90) gives 08:01:30.
std::string dateText(const QDate &day, int secondOfDay)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(), day.day(),
                  secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}

// Cents as the REAL the program stores: the double nearest to the decimal value,
// which is what TDecimal::toDouble gives (a correctly rounded division gives the same).
double money(int64_t cents)
{
    // 1234 cents gives the double nearest to 12.34.
    return static_cast<double>(cents) / 100.0;
}

QString markerFile(const QString &dir)
{
    return QDir(dir).absoluteFilePath(QStringLiteral("bench-data.ini"));
}

// Removes the database with its WAL and shared-memory files, and the marker as well, so a
// generation that stops part way leaves no marker and IsReady reports no finished data.
void removeDatabaseFiles(const QString &dir)
{
    const QString db = QDir(dir).absoluteFilePath(QStringLiteral("Data/Data.db"));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(db + suffix);
    QFile::remove(markerFile(dir));
}

// Throws std::runtime_error when the program cannot create the database; failures inside the raw
// SQLite layer leave through whatever that layer throws. Ensure catches std::exception.
void generate(const QString &dir, const TBenchDataSizes &sizes,
              const std::function<void(const QString &)> &log)
{
    QElapsedTimer phase;
    phase.start();
    // Logs the time since the previous phase, then restarts the timer for the next one.
    auto done = [&](const QString &what) {
        log(QStringLiteral("  %1 (%2 s)").arg(what).arg(phase.elapsed() / 1000.0, 0, 'f', 1));
        phase.restart();
    };

    removeDatabaseFiles(dir);
    // Points the program's paths at dir before OpenDatabase, so the schema is created in that
    // folder.
    BenchData::UseDataFolder(dir);
    if (!OpenDatabase())
        throw std::runtime_error("the program cannot create its database in " + utf8(AppPaths::dataDir()));
    // Closed again so that the raw connection is the only user of the file while it is filled.
    CloseDatabase();
    done(QStringLiteral("empty database created by the program"));

    // A second connection to the file the program just created, working on the program's own
    // tables.
    TRawDb db(utf8(AppPaths::databaseFile()));
    // Nobody else uses the file while it is filled: no journal, no syncing.
    db.exec("PRAGMA journal_mode = OFF");
    db.exec("PRAGMA synchronous = OFF");
    // Holds the file lock for the whole fill, which also suits journal_mode OFF.
    db.exec("PRAGMA locking_mode = EXCLUSIVE");
    // A negative cache_size is in KiB, so this asks for a 256 MiB page cache.
    db.exec("PRAGMA cache_size = -262144");
    db.exec("PRAGMA temp_store = MEMORY");

    // A fixed seed. Every value below depends on the exact order of the draws, so changing that
    // order changes the data.
    TRandom r(20170501);

    // Name lists.
    db.exec("BEGIN");
    {
        const std::vector<std::pair<std::string, Words>> lists = {
            {"tb_ProductUnit", {"个", "包", "箱", "米", "千克"}},
            {"tb_Remark", {"月结", "现金结算", "送货上门", "客户自提", "加急", "货到付款"}},
            {"tb_Director", {"陈强", "刘洋", "黄磊"}},
            {"tb_Storage", {"赵敏", "周杰"}},
            {"tb_Accounting", {"吴静", "孙丽"}},
        };
        for (const auto &[table, names] : lists) {
            // One prepared statement per table; the table name comes from the fixed list above.
            TRawStmt insert(db, "INSERT INTO " + table + " (Name) VALUES (?)");
            for (const std::string &name : names)
                insert.bind(1, name).run();
        }
    }

    // Products: unique names.
    std::vector<TProductSeed> products;
    // The vector is filled once and not changed afterwards, which keeps the product pointers
    // stored in the note lines valid.
    products.reserve(static_cast<size_t>(sizes.products));
    {
        std::unordered_set<std::string> names;
        TRawStmt insert(db,
                        "INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)");
        while (static_cast<int>(products.size()) < sizes.products) {
            TProductSeed p = product(r, names);
            char code[16];
            // The code comes from the count so far: the product at vector index k gets code CP
            // plus k + 1, zero-padded to five digits.
            std::snprintf(code, sizeof code, "CP%05zu", products.size() + 1);
            insert.bind(1, code)
                .bind(2, p.name)
                .bind(3, p.unit)
                .bind(4, money(p.price))
                .bind(5, p.remark)
                .run();
            products.push_back(std::move(p));
        }
    }

    // Customers: unique names.
    std::vector<TCustomerSeed> customers;
    customers.reserve(static_cast<size_t>(sizes.customers));
    {
        std::unordered_set<std::string> names;
        TRawStmt insert(db, "INSERT INTO tb_Customer (Code, CustomerName, CustomerRealName, CustomerPhone, "
                            "CustomerAddress) VALUES (?, ?, ?, ?, ?)");
        while (static_cast<int>(customers.size()) < sizes.customers) {
            // Retries keep the same number, so the customer code still matches the customer's
            // position in the vector.
            TCustomerSeed c = customer(r, static_cast<int>(customers.size()) + 1);
            for (int tries = 0; names.count(c.name) && tries < 50; ++tries)
                c = customer(r, static_cast<int>(customers.size()) + 1);
            // After 50 failed redraws the position is appended to the name, which keeps it unique
            // among the numbered names.
            if (names.count(c.name))
                c.name += std::to_string(customers.size() + 1) + "号";
            names.insert(c.name);
            insert.bind(1, c.code)
                .bind(2, c.name)
                .bind(3, c.contact)
                .bind(4, c.phone)
                .bind(5, c.address)
                .run();
            customers.push_back(std::move(c));
        }
    }
    db.exec("COMMIT");
    done(QStringLiteral("%1 products, %2 customers").arg(sizes.products).arg(sizes.customers));

    // Notes over the three years up to today, oldest first, so that ID order is date order.
    static const Words users = {"admin", "张丽", "张丽", "王芳", "王芳", "王芳", "李娜"};
    static const Words directors = {"", "陈强", "刘洋", "黄磊"};
    static const Words storages = {"", "赵敏", "周杰"};
    static const Words accountants = {"", "吴静", "孙丽"};
    static const Words noteRemarks = {"", "",     "",         "",         "",         "",     "",
                                      "", "月结", "现金结算", "送货上门", "客户自提", "加急", "货到付款"};
    static const Words lineRemarks = {"赠品", "加急", "换货", "样品"};

    // Drawn before any note, so each note's line count is fixed before its customer and products
    // are drawn.
    const std::vector<int> counts = lineCounts(r, sizes.notes, sizes.lines);
    const QDate last = QDate::currentDate();
    // The first day is three years back plus one day, so first through last inclusive gives days,
    // about 1096.
    const QDate first = last.addYears(-3).addDays(1);
    const qint64 days = first.daysTo(last) + 1;
    const qint64 notes = sizes.notes;
    const int workday = 10 * 3600; // notes are written from 08:00 to 18:00

    // Both statements are prepared once and rebound for every note and every line.
    TRawStmt header(
        db, "INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, "
            "CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, CreateRealName, Director, "
            "Storage, Accounting) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    TRawStmt detail(
        db, "INSERT INTO tb_DeliveryDetail ([index], DeliveryNO, Product, ProUnit, Price, Num, SubTotal, "
            "Remark, Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, Money1) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

    // Amounts are integers: num in hundredths of a unit, price and subTotal in cents.
    struct TLineSeed
    {
        const TProductSeed *product;
        int64_t num, price, subTotal;
        std::string remark;
        std::array<std::string, 9> digits; // Money1 first
    };
    std::vector<TLineSeed> lines;
    // Committing every 5000 notes keeps each transaction a bounded size.
    const int commitEvery = 5000;
    db.exec("BEGIN");
    for (qint64 i = 0; i < notes; ++i) {
        // Day d holds the notes from ceil(d·N/D) up to the next day's first.
        const qint64 d = i * days / notes;
        const qint64 firstOfDay = (d * notes + days - 1) / days;
        const qint64 firstOfNext = ((d + 1) * notes + days - 1) / days;
        // The floor of 1 keeps the divisions below away from zero.
        const qint64 onDay = std::max<qint64>(firstOfNext - firstOfDay, 1);
        // Each note on a day gets its own slot of the 10-hour workday and a random second within
        // that slot, so times rise with i. With 2 notes on a day each slot is 18000 s, and the
        // second note falls between 13:00:00 and 17:59:59.
        const int slot = static_cast<int>(workday / onDay);
        const int second =
            8 * 3600 + static_cast<int>((i - firstOfDay) * workday / onDay) + r.below(std::max(slot, 1));

        char no[16];
        // Note numbers start at A0000001 and follow i, so ID order, number order and date order
        // agree.
        std::snprintf(no, sizeof no, "A%07lld", static_cast<long long>(i + 1));
        // Power 2 favours customers near the front of the vector, giving a small group of regular
        // customers.
        const TCustomerSeed &c = customers[static_cast<size_t>(r.skewed(sizes.customers, 2.0))];

        lines.clear();
        int64_t total = 0;
        for (int k = 0; k < counts[static_cast<size_t>(i)]; ++k) {
            TLineSeed line;
            line.product = &products[static_cast<size_t>(r.skewed(sizes.products, 1.5))];
            // Quantities in hundredths: cheap pieces by the dozen or hundred, dear
            // ones a few at a time, metres and kilograms also in halves.
            const int64_t unitPrice = line.product->price;
            // Metre and weight items take 50 to 5000 hundredths, that is 0.5 to 50 in halves.
            // Pieces under 500 cents take multiples of 10 up to 500 (60 %) or 1 to 100. Pieces
            // under 10000 cents take 1 to 40, and dearer ones 1 to 8. Every count is scaled to
            // hundredths.
            if (line.product->unit == "米" || line.product->unit == "千克")
                line.num = r.between(1, 100) * 50;
            else if (unitPrice < 500)
                line.num = (r.chance(60) ? r.between(1, 50) * 10 : r.between(1, 100)) * 100;
            else if (unitPrice < 10000)
                line.num = r.between(1, 40) * 100;
            else
                line.num = r.between(1, 8) * 100;
            // 80 % of lines keep the list price; the others are 90 % to 110 % of it, truncated and
            // at least one cent. 1234 at 95 % gives 1172.
            line.price = r.chance(80) ? line.product->price
                                      : std::max<int64_t>(1, line.product->price * r.between(90, 110) / 100);
            // Hundredths times cents gives hundredths of a cent, and +50 before the division
            // rounds half up. 2.5 units (250) at 1999 cents gives 499750 + 50 = 499800, so 4998
            // cents, which rounds the exact 49.975 up to 49.98.
            line.subTotal = (line.num * line.price + 50) / 100; // both positive: half away from zero
            if (r.chance(5))
                line.remark = r.pick(lineRemarks);
            // QStringList::value returns an empty string beyond the end of the list, so missing
            // columns are stored empty.
            const QStringList columns = MoneyDigitColumns(TDecimal::fromHundredths(line.subTotal).text());
            for (int m = 0; m < 9; ++m)
                line.digits[static_cast<size_t>(m)] = utf8(columns.value(m));
            // The note total is the sum of the rounded line amounts, so the header always matches
            // its lines.
            total += line.subTotal;
            lines.push_back(std::move(line));
        }

        const std::string date = dateText(first.addDays(d), second);
        // The written-out total is made from the same double that is stored as TotalMoney.
        const std::string big = utf8(MoneyToChinese(money(total)));
        header.bind(1, no)
            .bind(2, date)
            .bind(3, c.name)
            .bind(4, c.contact)
            .bind(5, c.phone)
            .bind(6, c.address)
            .bind(7, money(total))
            .bind(8, big)
            .bind(9, r.pick(noteRemarks))
            .bind(10, r.pick(users))
            .bind(11, r.pick(directors))
            .bind(12, r.pick(storages))
            .bind(13, r.pick(accountants));
        // The header row goes in before its lines.
        header.run();
        int index = 0;
        for (const TLineSeed &line : lines) {
            // Line indexes start at 1 in every note.
            detail.bind(1, ++index)
                .bind(2, no)
                .bind(3, line.product->name)
                .bind(4, line.product->unit)
                .bind(5, money(line.price))
                .bind(6, money(line.num))
                .bind(7, money(line.subTotal))
                .bind(8, line.remark);
            for (int m = 0; m < 9; ++m) // Money9 … Money1
                detail.bind(9 + m, line.digits[static_cast<size_t>(8 - m)]);
            detail.run();
        }
        if ((i + 1) % commitEvery == 0) {
            db.exec("COMMIT");
            db.exec("BEGIN");
        }
        // Progress is logged every 20000 notes and after the last one.
        if ((i + 1) % 20000 == 0 || i + 1 == notes)
            log(QStringLiteral("  %1 notes …").arg(i + 1));
    }
    db.exec("COMMIT");
    done(QStringLiteral("%1 notes with %2 lines").arg(sizes.notes).arg(sizes.lines));

    // Restores normal locking and the WAL journal before closing, so the program opens the file in
    // the mode it works with.
    db.exec("PRAGMA locking_mode = NORMAL");
    db.exec("PRAGMA journal_mode = WAL"); // as the program keeps it
    db.close();
}

// Returns the single value of a one-value query such as COUNT(*).
qint64 count(TRawDb &db, const char *sql)
{
    return db.scalar(sql);
}

} // namespace

namespace BenchData {

void UseDataFolder(const QString &dir)
{
    // The environment variable is set first and AppPaths::reset follows, so the paths are worked
    // out again from the new folder; the shipped files are then copied into it. This must run
    // before OpenDatabase for the program to use dir.
    qputenv("TAVRIN_HOME", QDir(dir).absolutePath().toUtf8());
    AppPaths::reset();
    AppPaths::seedShippedFiles();
}

bool ReadInfo(const QString &dir, TBenchDataInfo *info)
{
    // No marker means no finished generation, because Ensure writes it only at the very end.
    if (!QFileInfo::exists(markerFile(dir)))
        return false;
    QSettings marker(markerFile(dir), QSettings::IniFormat);
    // A marker written by another schema or generator version counts as missing, so such data is
    // made again.
    if (marker.value(QStringLiteral("schema")).toInt() != Schema::CurrentVersion ||
        marker.value(QStringLiteral("generator")).toInt() != kGeneratorVersion)
        return false;
    info->sizes.notes = marker.value(QStringLiteral("notes")).toInt();
    info->sizes.lines = marker.value(QStringLiteral("lines")).toLongLong();
    info->sizes.products = marker.value(QStringLiteral("products")).toInt();
    info->sizes.customers = marker.value(QStringLiteral("customers")).toInt();
    info->generatedOn =
        QDate::fromString(marker.value(QStringLiteral("generatedOn")).toString(), Qt::ISODate);
    info->seconds = marker.value(QStringLiteral("seconds")).toDouble();
    // info may be partly filled even when this returns false.
    return info->sizes.notes > 0 && info->generatedOn.isValid();
}

bool IsReady(const QString &dir, const TBenchDataSizes &sizes, QString *why)
{
    // why is optional: a null pointer simply skips storing the reason.
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    TBenchDataInfo info;
    if (!ReadInfo(dir, &info))
        return fail(QStringLiteral("no finished data"));
    if (!(info.sizes == sizes))
        return fail(QStringLiteral("the data has other sizes"));
    const QDate today = QDate::currentDate();
    // Notes end on the day they were generated, so data from an earlier month is remade rather
    // than reused.
    if (info.generatedOn.year() != today.year() || info.generatedOn.month() != today.month())
        return fail(QStringLiteral("the data was generated in an earlier month"));
    const QString db = QDir(dir).absoluteFilePath(QStringLiteral("Data/Data.db"));
    if (!QFileInfo::exists(db))
        return fail(QStringLiteral("Data/Data.db is missing"));
    try {
        // Notes saved by earlier benchmark runs are deleted first, so that the row counts can
        // match the marker again. This needs write access, which is why it runs before the
        // read-only connection opens.
        RemoveSavedNotes(db);
        TRawDb raw(utf8(db), SQLITE_OPEN_READONLY);
        if (count(raw, "SELECT COUNT(*) FROM tb_Product") != sizes.products ||
            count(raw, "SELECT COUNT(*) FROM tb_Customer") != sizes.customers ||
            count(raw, "SELECT COUNT(*) FROM tb_DeliveryMain") != sizes.notes ||
            count(raw, "SELECT COUNT(*) FROM tb_DeliveryDetail") != sizes.lines)
            return fail(QStringLiteral("the row counts differ from the marker"));
    } catch (const std::exception &e) {
        // Errors thrown by the raw SQLite layer become the reason, so IsReady itself reports
        // failure by its return value.
        return fail(QString::fromStdString(e.what()));
    }
    return true;
}

bool Ensure(const QString &dir, const TBenchDataSizes &sizes, bool force,
            const std::function<void(const QString &)> &log, QString *error)
{
    // Every size must be at least 1, and lines must lie between one and MaxLines per note, which
    // lineCounts needs in order to terminate. The product is computed in qint64 so it cannot
    // overflow int.
    if (sizes.notes < 1 || sizes.products < 1 || sizes.customers < 1 || sizes.lines < sizes.notes ||
        sizes.lines > qint64(sizes.notes) * TDeliveryNote::MaxLines) {
        *error = QStringLiteral("sizes out of range: 1 to 50 lines per note");
        return false;
    }
    QString why;
    if (!force && IsReady(dir, sizes, &why)) {
        TBenchDataInfo info;
        // Read again only for the log message; IsReady has already checked the marker.
        ReadInfo(dir, &info);
        log(QStringLiteral("Reusing the data in %1 (generated %2 in %3 s).")
                .arg(QDir(dir).absolutePath(), info.generatedOn.toString(Qt::ISODate))
                .arg(info.seconds, 0, 'f', 1));
        // Even reused data needs the program's paths pointed at the folder.
        UseDataFolder(dir);
        return true;
    }
    // With force set, no reason was checked, so none is logged.
    if (!force)
        log(QStringLiteral("Generating benchmark data in %1: %2.").arg(QDir(dir).absolutePath(), why));
    QElapsedTimer timer;
    timer.start();
    try {
        generate(dir, sizes, log);
    } catch (const std::exception &e) {
        // Closes the program's database so that no connection stays open after a failed
        // generation.
        CloseDatabase();
        *error = QString::fromStdString(e.what());
        return false;
    }
    // The program must take the result as its own database.
    if (!OpenDatabase()) {
        *error = QStringLiteral("the program does not accept the generated database");
        return false;
    }
    CloseDatabase();
    const double seconds = timer.elapsed() / 1000.0;
    // The marker is written only after generation and the open check have both succeeded; without
    // it, IsReady never accepts the folder.
    QSettings marker(markerFile(dir), QSettings::IniFormat);
    marker.setValue(QStringLiteral("schema"), Schema::CurrentVersion);
    marker.setValue(QStringLiteral("generator"), kGeneratorVersion);
    marker.setValue(QStringLiteral("notes"), sizes.notes);
    marker.setValue(QStringLiteral("lines"), sizes.lines);
    marker.setValue(QStringLiteral("products"), sizes.products);
    marker.setValue(QStringLiteral("customers"), sizes.customers);
    marker.setValue(QStringLiteral("generatedOn"), QDate::currentDate().toString(Qt::ISODate));
    marker.setValue(QStringLiteral("seconds"), seconds);
    marker.sync();
    log(QStringLiteral("Generated in %1 s; database %2 MB.")
            .arg(seconds, 0, 'f', 1)
            .arg(QFileInfo(AppPaths::databaseFile()).size() / 1048576.0, 0, 'f', 0));
    // The size is logged first, but the result is still false when the marker could not be
    // written.
    return marker.status() == QSettings::NoError;
}

int RemoveSavedNotes(const QString &databaseFile)
{
    TRawDb db(utf8(databaseFile));
    // The LIKE pattern matches every note number that begins with SavedNotePrefix.
    const std::string prefix = std::string(1, SavedNotePrefix) + "%";
    TRawStmt lines(db, "DELETE FROM tb_DeliveryDetail WHERE DeliveryNO LIKE ?");
    TRawStmt headers(db, "DELETE FROM tb_DeliveryMain WHERE DeliveryNO LIKE ?");
    // BEGIN IMMEDIATE takes the write lock at the start, so both deletes run as one unit.
    db.exec("BEGIN IMMEDIATE");
    // Lines are deleted before their headers.
    lines.bind(1, prefix).run();
    headers.bind(1, prefix).step();
    // Read right after the header delete and before reset, so the count covers only the headers
    // removed; this is the value returned.
    const int removed = sqlite3_changes(db.handle());
    headers.reset();
    db.exec("COMMIT");
    if (removed > 0)
        db.exec("PRAGMA wal_checkpoint(PASSIVE)");
    return removed;
}

} // namespace BenchData
