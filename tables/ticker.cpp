// The event ticker: the latest arrival and departure lines, each also written to the log.
#include <cstdio>
#include <cstring>

#include "kit/text.h"
#include "tables/display_tables.h"
#include "state/bounds.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

constexpr int kTickerSize = 10;
constexpr int16_t kTickerLife = 900;  // drawing ticks a line stays

struct ShortName {
    const char* full;
    const char* shortForm;
};

// Train-service names shortened to fit a ticker line, applied in order to the whole name. The 2024
// and later editions also catch two misspellings of the airport service that their data carries.
const ShortName kShortNames[] = {
    {"ホームライナー", "ﾎｰﾑﾗｲﾅｰ"},
    {"エアポート", "ｴｱﾎﾟｰﾄ"},
    {"ｴｱポート", "ｴｱﾎﾟｰﾄ"},
    {"ｴｱﾎﾟ-ﾄ", "ｴｱﾎﾟｰﾄ"},
    {"スーパーきりさき", "Sきりさき"},
    {"スーパーおおぞら", "Sおおぞら"},
    {"スーパー北斗", "S北斗"},
    {"スーパーカムイ", "Sｶﾑｲ"},
    {"スーパーとかち", "Sとかち"},
    {"スーパーみさき", "Sみさき"},
    {"ミストライナー", "ﾐｽﾄﾗｲﾅｰ"},
    {"シーサイドライナー", "ｼｰｻｲﾄﾞﾗｲﾅｰ"},
    {"マリンライナー", "ﾏﾘﾝﾗｲﾅｰ"},
    {"ノースライナー", "ﾉｰｽﾗｲﾅｰ"},
    {"ライラック", "ﾗｲﾗｯｸ"},
    {"ミッドナイト", "ﾐｯﾄﾞﾅｲﾄ"},
    {"サンライズ", "ｻﾝﾗｲｽﾞ"},
    {"リゾートみさき", "ﾘｿﾞｰﾄみさき"},
    {"フラノラベンダー", "ﾌﾗﾉﾗﾍﾞﾝﾀﾞｰ"},
    {"はまなす号", "はまなす"},
    {"霧岬ライナー", "霧岬ﾗｲﾅｰ"},
    {"区間快速いしかりライナー", "区快いしかりﾗｲﾅｰ"},
};
constexpr int kShortNameRows = sizeof kShortNames / sizeof kShortNames[0];
static_assert(kShortNameRows == 22);
// The two misspelling rows stand right behind the airport row.
constexpr int kMisspellingRow = 2;

int editionHasMisspellingRows() { return activeProfile().laterEditionRules != 0; }

void shortenName(char* name, size_t size) {
    int extra = editionHasMisspellingRows();
    for (int r = 0; r < kShortNameRows; ++r) {
        if (!extra && (r == kMisspellingRow || r == kMisspellingRow + 1)) continue;
        if (std::strcmp(name, kShortNames[r].full) == 0) cp932Copy(name, size, kShortNames[r].shortForm);
    }
}

// The identity the line shows: inbound for an arrival, outbound for a departure.
struct Identity {
    int type;
    int go;
    uint16_t number;
    char suffix[3];
    char typeName[9];
    char name[37];
};

Identity identityOf(const TrainRecord& t, int arrival) {
    Identity id{};
    if (arrival) {
        id.type = t.inType;
        id.go = t.inGo;
        id.number = (uint16_t)t.inNumber;
        recordText(t.inSuffix, id.suffix);
        recordText(t.inTypeName, id.typeName);
        recordText(t.inName, id.name);
    } else {
        id.type = t.outType;
        id.go = t.outGo;
        id.number = (uint16_t)t.outNumber;
        recordText(t.outSuffix, id.suffix);
        recordText(t.outTypeName, id.typeName);
        recordText(t.outName, id.name);
    }
    return id;
}

// " type name" or " type name%d号" for the types that show a train name; empty otherwise.
void nameText(char* out, size_t size, const Identity& id) {
    out[0] = '\0';
    int shows = 0;
    if (id.type == 0) {
        shows = id.name[0] != '\0';
    } else if ((id.type >= 1 && id.type <= 3) || id.type > 7) {
        if (id.type < 16) shows = gD.shubetsuTable[id.type].typeAttrA >= 0;
        else putDebugLog("【範囲外】列車種別：%d", id.type);
    }
    if (!shows) return;
    char shortName[64];
    cp932Copy(shortName, sizeof shortName, id.name);
    shortenName(shortName, sizeof shortName);
    char typeName[33];
    recordText(gD.shubetsuTable[id.type].name, typeName);
    char text[200];
    if (id.go != 0) std::snprintf(text, sizeof text, " %s %s%d号", typeName, shortName, id.go);
    else std::snprintf(text, sizeof text, " %s %s", typeName, shortName);
    cp932Copy(out, size, text);
}

const char* typeMarkOf(const char* typeName) {
    const char* marks[4] = {"回", "単", "貨", "試"};
    for (const char* m : marks) {
        if (std::strcmp(typeName, m) == 0) return m;
    }
    return "";
}

// The ends of the ticker lines: arrivals and departures, each in the six forms chosen in
// postTrainEvent. Each end says which of the delay and the change it prints.
struct TickerEnd {
    const char* text;
    int delay, change;
};
const TickerEnd kTickerEnds[2][6] = {
    {{"(おくれ %d分)", 1, 0}, {"（定刻）", 0, 0}, {"(おくれ %d分,+%d分)", 1, 1}, {"（定刻,+%d分）", 0, 1},
     {"(おくれ %d分,-%d分)", 1, 1}, {"（定刻,-%d分）", 0, 1}},
    {{"(おくれ %d分) ", 1, 0}, {"（定刻）", 0, 0}, {"(おくれ %d分,+%d分)", 1, 1}, {"（定刻,+%d分）", 0, 1},
     {"(おくれ %d分,-%d分)", 1, 1}, {"（定刻,-%d分）", 0, 1}},
};

void appendTickerEnd(char* out, size_t size, int arrival, int form, int delay, int change) {
    const TickerEnd& e = kTickerEnds[arrival ? 1 : 0][form];
    if (e.delay && e.change) std::snprintf(out, size, e.text, delay, change);
    else if (e.delay) std::snprintf(out, size, e.text, delay);
    else if (e.change) std::snprintf(out, size, e.text, change);
    else std::snprintf(out, size, "%s", e.text);
}

}  // namespace

int compactTicker() {
    int n = 0;
    for (int i = 0; i < kTickerSize; ++i) {
        if (gD.ticker[i].timer == 0) continue;
        if (i != n) {
            gD.ticker[n] = gD.ticker[i];
            std::memcpy(gD.tickerText[n], gD.tickerText[i], sizeof gD.tickerText[n]);
        }
        ++n;
    }
    for (int i = n; i < kTickerSize; ++i) {
        gD.ticker[i] = {-1, 0, 0};
        gD.tickerText[i][0] = '\0';
    }
    return n;
}

int postTrainEvent(int16_t train, int16_t kind) {
    if (!validTrain(train)) return 0;
    TrainRecord& t = trainTable[train];
    int arrival = kind == 1;

    int n = compactTicker();
    int pos = n;
    if (n == kTickerSize) {
        for (int i = 1; i < kTickerSize; ++i) {
            gD.ticker[i - 1] = gD.ticker[i];
            std::memcpy(gD.tickerText[i - 1], gD.tickerText[i], sizeof gD.tickerText[i]);
        }
        pos = kTickerSize - 1;
    }
    gD.ticker[pos] = {train, kTickerLife, kind};

    if (t.routeMinute > lastEventMinute) lastEventMinute = t.routeMinute;
    if (t.actualMinute > lastEventMinute) lastEventMinute = t.actualMinute;

    Identity id = identityOf(t, arrival);
    char names[60];
    nameText(names, sizeof names, id);
    const char* mark = typeMarkOf(id.typeName);
    const char* suffix = id.suffix[0] ? id.suffix : "ﾚ";

    // The branch is chosen before an early arrival is moved to its scheduled minute.
    int minute = arrival ? t.actualMinute : t.routeMinute;
    int delay = arrival ? t.actualMinute - t.schedArrival : t.routeMinute - t.schedDeparture;
    int change = delay - t.entryDelay;
    int recovery = isRecoveryMode(gC.runFlg) && gD.recoveryTime == 0;
    int late = recovery ? delay > 1 : delay > 0;
    int gained = change > 0;

    if (arrival && t.actualMinute < t.schedArrival && t.destination <= lastPlatform) {
        t.actualMinute = t.schedArrival;
        minute = t.actualMinute;
        delay = t.actualMinute - t.schedArrival;
        change = delay - t.entryDelay;
    }
    int hh = minute / 60 % 24;
    int mm = minute % 60;

    int shown = gained ? change : -change;  // printed after the sign
    // The line's form: late or on time outside recovery, then late or on time with the minutes gained
    // or lost since entry.
    int form = !recovery ? (late ? 0 : 1) : gained ? (late ? 2 : 3) : (late ? 4 : 5);
    char line[256];
    int used;
    if (arrival) {
        char fromText[37];
        used = std::snprintf(line, sizeof line, "%02d:%02d %sからの %s%d%s%s が %d番に到着", hh, mm,
                             recordText(t.trainText, fromText), mark, (uint16_t)id.number, suffix, names, t.destination);
    } else {
        char toText[37];
        used = std::snprintf(line, sizeof line, "%02d:%02d %d番から %s%d%s %sゆき%s が発車", hh, mm, t.location, mark,
                             (uint16_t)id.number, suffix, recordText(t.outDestination, toText), names);
    }
    if (used >= 0 && used < (int)sizeof line) appendTickerEnd(line + used, sizeof line - (size_t)used, arrival, form, delay, shown);
    line[cp932FitLength(line, sizeof line - 1)] = '\0';
    writeLogLine(line);
    cp932Copy(gD.tickerText[pos], sizeof gD.tickerText[pos], line);
    return 0;
}
