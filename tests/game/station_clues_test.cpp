// Each station's clue, as the level generator builds it, read the way a
// player must read it: the reading gives the station's code, and a reading
// without the step of thought does not.  The rules are stated here in the
// test's own words, apart from the generator's.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "app/controls.h"
#include "game/level_codes.h"
#include "tools/level_gen/clue_pictures.h"
#include "tools/level_gen/level_clues.h"
#include "tools/level_gen/level_gen.h"

namespace {

// ---- Readings: the answer a player reaches from a clue -------------------

// Room C: the yellow lamps, counted.
std::string countYellowLamps(const StationClues& c) {
    return std::to_string(std::count_if(c.lamps.begin(), c.lamps.end(),
                                        [](const LampClue& l) { return l.colour == LampColour::Yellow; }));
}

// The board, each symbol looked up in the legend.
std::string decodeBoard(const StationClues& c) {
    std::string code;
    for (Symbol s : c.board) {
        auto at = std::find(c.legend.begin(), c.legend.end(), s);
        if (at == c.legend.end() || std::count(c.legend.begin(), c.legend.end(), s) != 1) return "no single digit";
        code += static_cast<char>('0' + (at - c.legend.begin()));
    }
    return code;
}

// The clock's hands turned back from the mirror (an angle a clockwise from
// 12 was painted at 360 - a), read as h:mm; the hour hand must agree with
// the minutes within a degree.
std::string readMirroredClock(const StationClues& c) {
    if (!c.clock.numeralsReversed || c.clock.numerals.empty()) return "not painted as a mirror image";
    auto unmirror = [](float painted) { return std::fmod(360.0f - painted, 360.0f); };
    for (const ClockNumeral& n : c.clock.numerals)
        if (std::abs(unmirror(n.at) - std::fmod(n.value * 30.0f, 360.0f)) > 0.01f) return "numeral out of place";
    const float minuteAngle = unmirror(c.clock.minuteHand), hourAngle = unmirror(c.clock.hourHand);
    const int minutes = static_cast<int>(std::lround(minuteAngle / 6.0f)) % 60;
    const int hours = static_cast<int>(std::floor((hourAngle - minutes * 0.5f) / 30.0f + 0.5f));
    if (std::abs(hourAngle - (hours * 30.0f + minutes * 0.5f)) > 1.0f) return "hour hand disagrees with the minutes";
    char text[8];
    std::snprintf(text, sizeof text, "%d%02d", hours == 0 ? 12 : hours, minutes);
    return text;
}

// The faces the dice lie on: 7 minus the top face, once each die is a real
// die: every face 1..6 once, opposite faces adding to 7, and the faces 1, 2,
// 3 running counterclockwise round their corner seen from outside (a
// Western die).  Faces in the order +z, -z, +x, -x, +y (top), -y.
std::string readDice(const StationClues& c) {
    const glm::vec3 normals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    std::string code;
    for (const DieFaces& die : {c.redDie, c.blueDie}) {
        std::vector<int> sorted(die.begin(), die.end());
        std::sort(sorted.begin(), sorted.end());
        if (sorted != std::vector<int>{1, 2, 3, 4, 5, 6}) return "not six different faces";
        for (int f = 0; f < 6; f += 2)
            if (die[f] + die[f + 1] != 7) return "opposite faces do not add to 7";
        glm::vec3 n[4];
        for (int f = 0; f < 6; ++f)
            if (die[f] <= 3) n[die[f]] = normals[f];
        if (glm::dot(n[1], glm::cross(n[2], n[3])) <= 0.0f) return "1, 2, 3 run clockwise: a mirrored die";
        code += static_cast<char>('0' + 7 - die[4]);
    }
    return code;
}

// The missing number, where the steps between neighbours grow by one.
std::string completeSequence(const StationClues& c) {
    std::vector<int> found;
    for (int guess = 0; guess <= 9; ++guess) {
        std::vector<int> s = c.sequence;
        s[c.missing] = guess;
        bool grows = s.size() >= 4;
        for (size_t i = 2; i < s.size(); ++i) grows = grows && (s[i] - s[i - 1]) - (s[i - 1] - s[i - 2]) == 1;
        if (grows) found.push_back(guess);
    }
    return found.size() == 1 ? std::to_string(found[0]) : "no single number";
}

// Every order of the three booth digits, kept when each booth's sign holds.
std::vector<std::string> boothOrders(const StationClues& c) {
    std::string digits;
    for (const BoothClue& b : c.booths) digits += b.digit;
    std::sort(digits.begin(), digits.end());
    std::vector<std::string> orders;
    do {
        bool all = true;
        for (const BoothClue& b : c.booths) {
            const size_t me = digits.find(b.digit), other = digits.find(b.other);
            if (b.sign == BoothSign::NotFirst) all = all && me != 0;
            if (b.sign == BoothSign::After) all = all && other != std::string::npos && other < me;
            if (b.sign == BoothSign::Before) all = all && other != std::string::npos && me < other;
        }
        if (all) orders.push_back(digits);
    } while (std::next_permutation(digits.begin(), digits.end()));
    return orders;
}

std::string orderBooths(const StationClues& c) {
    const std::vector<std::string> orders = boothOrders(c);
    return orders.size() == 1 ? orders[0] : std::to_string(orders.size()) + " orders fit";
}

struct Rule {
    int station;
    const char* rule;
    std::function<std::string(const StationClues&)> read;
};

const std::vector<Rule> kRules = {
    {1, "the number of yellow lamps in room C", countYellowLamps},
    {2, "the board read symbol by symbol through the legend", decodeBoard},
    {3, "the mirrored clock turned back and read as h:mm", readMirroredClock},
    {4, "the faces the real dice lie on, 7 minus their tops", readDice},
    {5, "the number the growing steps leave for the gap", completeSequence},
    {6, "the one order all three booth signs allow", orderBooths},
};

}  // namespace

TEST(StationClues, EachClueReadByItsRuleGivesItsCode) {
    const StationClues clues = stationClues();
    for (const Rule& r : kRules) EXPECT_EQ(r.read(clues), kStationCodes[r.station]) << "station " << r.station << ": " << r.rule;
}

// A clue changed by hand no longer gives the code: each rule notices.
TEST(StationClues, AClueChangedByHandBreaksItsRule) {
    struct Change {
        int station;
        const char* what;
        std::function<void(StationClues&)> apply;
    };
    const std::vector<Change> changes = {
        {1, "a red lamp turned yellow",
         [](StationClues& c) {
             for (LampClue& l : c.lamps)
                 if (l.colour != LampColour::Yellow) { l.colour = LampColour::Yellow; break; }
         }},
        {2, "two symbols of the legend swapped", [](StationClues& c) { std::swap(c.legend[kStationCodes[2][0] - '0'], c.legend[(kStationCodes[2][0] - '0' + 1) % 10]); }},
        {2, "the board's last symbol changed", [](StationClues& c) { c.board[3] = c.board[3] == Symbol::Disc ? Symbol::Ring : Symbol::Disc; }},
        {3, "the hands painted as they stand, not mirrored", [](StationClues& c) {
             c.clock.hourHand = 360.0f - c.clock.hourHand;
             c.clock.minuteHand = 360.0f - c.clock.minuteHand;
         }},
        {3, "the numerals painted the right way round", [](StationClues& c) { c.clock.numeralsReversed = false; }},
        {4, "the red die turned over", [](StationClues& c) { std::swap(c.redDie[4], c.redDie[5]); std::swap(c.redDie[0], c.redDie[1]); }},
        {4, "the blue die mirrored", [](StationClues& c) { std::swap(c.blueDie[2], c.blueDie[3]); }},
        {5, "a number of the sequence changed", [](StationClues& c) { c.sequence.back() += 1; }},
        {6, "booth C's sign dropped to 'not first'", [](StationClues& c) { c.booths[2].sign = BoothSign::NotFirst; }},
        {6, "booth B's sign turned round", [](StationClues& c) { c.booths[1].sign = BoothSign::Before; }},
    };
    for (const Change& change : changes) {
        StationClues clues = stationClues();
        change.apply(clues);
        const Rule& rule = kRules[change.station - 1];
        EXPECT_NE(rule.read(clues), kStationCodes[change.station]) << "station " << change.station << ": " << change.what;
    }
}

// The obvious misreadings give something else than the code.
TEST(StationClues, ReadingWithoutTheThoughtMissesTheCode) {
    const StationClues c = stationClues();
    // All the lamps, whatever their colour.
    EXPECT_NE(std::to_string(c.lamps.size()), kStationCodes[1]);
    // The clock read as painted.
    char asPainted[8];
    const int minutes = static_cast<int>(std::lround(c.clock.minuteHand / 6.0f)) % 60;
    std::snprintf(asPainted, sizeof asPainted, "%d%02d", static_cast<int>(c.clock.hourHand / 30.0f), minutes);
    EXPECT_NE(std::string(asPainted), kStationCodes[3]);
    // The dice's top faces.
    const std::string tops = {static_cast<char>('0' + c.redDie[4]), static_cast<char>('0' + c.blueDie[4])};
    EXPECT_NE(tops, kStationCodes[4]);
    // The booth digits in the order their views open.
    const std::string viewOrder = {c.booths[0].digit, c.booths[1].digit, c.booths[2].digit};
    EXPECT_NE(viewOrder, kStationCodes[6]);
    // No booth's sign alone gives its place: each allows two or more orders.
    for (int b = 0; b < 3; ++b) {
        std::string digits{c.booths[0].digit, c.booths[1].digit, c.booths[2].digit};
        std::sort(digits.begin(), digits.end());
        int fits = 0;
        do {
            const BoothClue& s = c.booths[b];
            const size_t me = digits.find(s.digit), other = digits.find(s.other);
            fits += s.sign == BoothSign::NotFirst ? me != 0 : s.sign == BoothSign::After ? other < me : me < other;
        } while (std::next_permutation(digits.begin(), digits.end()));
        EXPECT_GE(fits, 2) << "booth " << b;
    }
}

// What the level's pictures say: no picture shows the code of stations 2, 3,
// 4 or 6 as digits in order, nor the panels of stations 1 and 5 their
// one-digit code; station 0's vault board shows its code, on purpose.
TEST(StationClues, NoPictureShowsACodeAsDigitsInOrder) {
    const auto texts = levelPictureTexts();
    ASSERT_FALSE(texts.empty());
    bool vaultShowsItsCode = false;
    for (const auto& picture : texts) {
        std::string joined, spaced;
        for (const std::string& t : picture.second) {
            for (char ch : t)
                if (ch != ' ') joined += ch;
            spaced += " " + t + " ";
        }
        if (picture.first == "clue_s0_vault.png") vaultShowsItsCode = joined.find(kStationCodes[0]) != std::string::npos;
        for (int k : {2, 3, 4, 6}) EXPECT_EQ(joined.find(kStationCodes[k]), std::string::npos) << picture.first << " shows station " << k << "'s code";
        for (int k : {1, 5}) {
            if (picture.first == "panel_s" + std::to_string(k) + ".png") {
                EXPECT_EQ(spaced.find(std::string(" ") + kStationCodes[k] + " "), std::string::npos) << picture.first;
            }
        }
    }
    EXPECT_TRUE(vaultShowsItsCode);
}

// The level's model holds the lamps the clue describes, in their colours.
TEST(StationClues, RoomCHoldsTheLampsInTheirColours) {
    std::istringstream obj(levelObjText());
    std::string line, object;
    std::map<std::string, int> lampsByMaterial;
    while (std::getline(obj, line)) {
        if (line.rfind("o ", 0) == 0) object = line.substr(2);
        if (line.rfind("usemtl ", 0) == 0 && object.rfind("Lamp_", 0) == 0) ++lampsByMaterial[line.substr(7)];
    }
    EXPECT_EQ(std::to_string(lampsByMaterial["lamp_yellow"]), kStationCodes[1]);
    EXPECT_GE(lampsByMaterial["lamp_red"], 2);
    EXPECT_GE(lampsByMaterial["lamp_blue"], 2);
    EXPECT_EQ(lampsByMaterial.size(), 3u);
}

namespace {

// The ink of a square region of a picture, cut to its bounding box and
// scaled to 24 x 24 cells of coverage.
std::vector<float> inkShape(const Image& img, int cx, int cy, int half) {
    int x0 = cx + half, x1 = cx - half, y0 = cy + half, y1 = cy - half;
    auto inked = [&](int x, int y) {
        Rgb p = img.get(x, y);
        return p.r > 150 && p.g > 150;
    };
    for (int y = cy - half; y < cy + half; ++y)
        for (int x = cx - half; x < cx + half; ++x)
            if (inked(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    std::vector<float> cells(24 * 24, 0.0f);
    if (x1 < x0) return cells;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (inked(x, y)) cells[((y - y0) * 24 / (y1 - y0 + 1)) * 24 + (x - x0) * 24 / (x1 - x0 + 1)] += 1.0f;
    float total = 0;
    for (float v : cells) total += v;
    for (float& v : cells) v /= total;
    return cells;
}

}  // namespace

// The pictures themselves: each symbol on the board looks most like the
// legend's symbol of the code's digit, of all ten.
TEST(StationClues, TheBoardsSymbolsLookLikeTheLegendsForTheCode) {
    const Image board = symbolBoard(), legend = symbolLegend();
    std::vector<std::vector<float>> legendShapes;
    for (int d = 0; d < 10; ++d) legendShapes.push_back(inkShape(legend, 102 + (d % 5) * 205, (d / 5) * 248 + 16 + 72, 66));
    for (int i = 0; i < 4; ++i) {
        const std::vector<float> shape = inkShape(board, 128 + i * 256, 256, 115);
        int best = -1;
        float bestDistance = 1e9f;
        for (int d = 0; d < 10; ++d) {
            float distance = 0;
            for (size_t j = 0; j < shape.size(); ++j) distance += std::abs(shape[j] - legendShapes[d][j]);
            if (distance < bestDistance) bestDistance = distance, best = d;
        }
        EXPECT_EQ(best, kStationCodes[2][i] - '0') << "board symbol " << i;
    }
}

// Every station has three hints, none of which gives its code away.
TEST(StationClues, HintsAreThreeAStationAndNeverSayTheCode) {
    for (size_t k = 0; k < kStationHints.size(); ++k)
        for (const char* raw : kStationHints[k]) {
            ASSERT_NE(raw, nullptr);
            const std::string hint = withBoundKeys(raw, Controls());
            EXPECT_GT(hint.size(), 10u) << k;
            EXPECT_LE(hint.size(), 70u) << hint;
            if (k > 0) {
                EXPECT_EQ(hint.find(kStationCodes[k]), std::string::npos) << hint;
            }
        }
}
