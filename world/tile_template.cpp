/*
 * Describes the templates that make up the ground and writes them into map cells. A constant table
 * gives each template's size, theaters and land, and one type object per row adds the icon set of
 * the loaded theater. Placing runs from PlaceTemplate through a short-lived pool object to
 * MarkOnMap and MarkTemplateCells, while StampTemplate reaches the same cell loop without an
 * object. Both paths need the icon sets in place first, because a template without one stamps
 * nothing. Land lookups read the table alone. The occupy list buffer and the self-deletion flag
 * are globals shared between calls.
 */
#include "world/tile_template.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/icon_set.h"
#include "core/ini_profile.h"
#include "core/mix_archive.h"
#include "objects/target.h"
#include "objects/type_table.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/section_keys.h"
#include "world/transient_map_object.h"

// clang-format off
constexpr std::array<TemplateTypeRow, kTemplateTypeCount> TemplateTypeTable = {{
    // name       theaters text land           size     alternate land, count, icons
    {"CLEAR1", kDJTW, 45, LandType::Clear, 1, 1, LandType::Clear, 0, {}},  // 0
    {"W1", kD_TW, 46, LandType::Water, 1, 1, LandType::Water, 0, {}},  // 1
    {"W2", k__TW, 46, LandType::Water, 2, 2, LandType::Water, 0, {}},  // 2
    {"SH1", k__TW, 46, LandType::Water, 3, 3, LandType::Beach, 6, {0, 1, 2, 3, 4, 5}},  // 3
    {"SH2", k__TW, 46, LandType::Rock, 3, 3, LandType::Beach, 3, {0, 1, 2}},  // 4
    {"SH3", k__TW, 46, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 5
    {"SH4", k__TW, 46, LandType::Rock, 2, 1, LandType::Rock, 0, {}},  // 6
    {"SH5", k__TW, 46, LandType::Water, 3, 3, LandType::Beach, 6, {0, 1, 2, 3, 4, 5}},  // 7
    {"SH11", k__TW, 46, LandType::Water, 3, 3, LandType::Beach, 2, {0, 3}},  // 8
    {"SH12", k__TW, 46, LandType::Water, 3, 3, LandType::Beach, 2, {5, 8}},  // 9
    {"SH13", k__TW, 46, LandType::Water, 3, 3, LandType::Beach, 1, {6}},  // 10
    {"SH14", k__TW, 46, LandType::Rock, 3, 3, LandType::Beach, 2, {6, 7}},  // 11
    {"SH15", k__TW, 46, LandType::Rock, 3, 3, LandType::Beach, 2, {6, 8}},  // 12
    {"S01", kD_TW, 49, LandType::Rock, 2, 2, LandType::Clear, 1, {2}},  // 13
    {"S02", kD_TW, 49, LandType::Rock, 2, 3, LandType::Clear, 1, {1}},  // 14
    {"S03", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 15
    {"S04", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 16
    {"S05", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 17
    {"S06", kD_TW, 49, LandType::Rock, 2, 3, LandType::Clear, 1, {0}},  // 18
    {"S07", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 19
    {"S08", kD_TW, 49, LandType::Rock, 2, 2, LandType::Clear, 1, {1}},  // 20
    {"S09", kD_TW, 49, LandType::Rock, 3, 2, LandType::Clear, 1, {3}},  // 21
    {"S10", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 22
    {"S11", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 23
    {"S12", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 24
    {"S13", kD_TW, 49, LandType::Rock, 3, 2, LandType::Clear, 1, {5}},  // 25
    {"S14", kD_TW, 49, LandType::Rock, 2, 2, LandType::Clear, 3, {1, 2, 3}},  // 26
    {"S15", kD_TW, 49, LandType::Rock, 2, 2, LandType::Clear, 1, {1}},  // 27
    {"S16", kD_TW, 49, LandType::Rock, 2, 3, LandType::Rock, 0, {}},  // 28
    {"S17", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 29
    {"S18", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 30
    {"S19", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 31
    {"S20", kD_TW, 49, LandType::Rock, 2, 3, LandType::Clear, 1, {5}},  // 32
    {"S21", kD_TW, 49, LandType::Rock, 1, 2, LandType::Rock, 0, {}},  // 33
    {"S22", kD_TW, 49, LandType::Rock, 2, 1, LandType::Rock, 0, {}},  // 34
    {"S23", kD_TW, 49, LandType::Rock, 3, 2, LandType::Clear, 1, {5}},  // 35
    {"S24", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 36
    {"S25", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 37
    {"S26", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 38
    {"S27", kD_TW, 49, LandType::Rock, 3, 2, LandType::Clear, 2, {2, 3}},  // 39
    {"S28", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 40
    {"S29", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 41
    {"S30", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 42
    {"S31", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 43
    {"S32", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 44
    {"S33", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 45
    {"S34", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 46
    {"S35", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 47
    {"S36", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 48
    {"S37", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 49
    {"S38", kD_TW, 49, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 50
    {"SH32", k__TW, 46, LandType::Clear, 3, 3, LandType::Water, 1, {0}},  // 51
    {"SH33", k__TW, 46, LandType::Clear, 3, 3, LandType::Water, 1, {2}},  // 52
    {"SH20", kD___, 46, LandType::Rock, 4, 1, LandType::Rock, 0, {}},  // 53
    {"SH21", kD___, 46, LandType::Rock, 3, 1, LandType::Rock, 0, {}},  // 54
    {"SH22", kD___, 46, LandType::Rock, 6, 2, LandType::Rock, 0, {}},  // 55
    {"SH23", kD___, 46, LandType::Rock, 2, 2, LandType::Clear, 1, {1}},  // 56
    {"BR1", kD___, 50, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 57
    {"BR2", kD___, 50, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 58
    {"BR3", kD___, 50, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 59
    {"BR4", kD___, 50, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 60
    {"BR5", kD___, 50, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 61
    {"BR6", kD___, 50, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 62
    {"BR7", kD___, 50, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 63
    {"BR8", kD___, 50, LandType::Rock, 3, 2, LandType::Rock, 0, {}},  // 64
    {"BR9", kD___, 50, LandType::Rock, 3, 2, LandType::Rock, 0, {}},  // 65
    {"BR10", kD___, 50, LandType::Rock, 2, 1, LandType::Rock, 0, {}},  // 66
    {"P01", kD_T_, 51, LandType::Clear, 1, 1, LandType::Clear, 0, {}},  // 67
    {"P02", kD_T_, 51, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 68
    {"P03", kD_T_, 51, LandType::Clear, 1, 1, LandType::Clear, 0, {}},  // 69
    {"P04", kD_T_, 51, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 70
    {"P05", kD___, 51, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 71
    {"P06", kD___, 51, LandType::Clear, 6, 4, LandType::Clear, 0, {}},  // 72
    {"P07", kD_TW, 51, LandType::Clear, 4, 2, LandType::Clear, 0, {}},  // 73
    {"P08", kD_TW, 51, LandType::Clear, 3, 2, LandType::Clear, 0, {}},  // 74
    {"SH16", k__TW, 46, LandType::Rock, 3, 2, LandType::Rock, 0, {}},  // 75
    {"SH17", kD_TW, 46, LandType::Water, 2, 2, LandType::Water, 0, {}},  // 76
    {"SH18", kD_TW, 46, LandType::Water, 2, 2, LandType::Water, 0, {}},  // 77
    {"SH19", kD___, 46, LandType::Rock, 3, 2, LandType::Rock, 0, {}},  // 78
    {"P13", k__TW, 51, LandType::Clear, 3, 2, LandType::Clear, 0, {}},  // 79
    {"P14", k__TW, 51, LandType::Clear, 2, 1, LandType::Clear, 0, {}},  // 80
    {"P15", k__TW, 51, LandType::Clear, 1, 1, LandType::Clear, 0, {}},  // 81
    {"B1", kD_TW, 49, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 82
    {"B2", kD_TW, 49, LandType::Rock, 2, 1, LandType::Rock, 0, {}},  // 83
    {"B3", k__TW, 49, LandType::Rock, 3, 1, LandType::Rock, 0, {}},  // 84
    {"B4", k__T_, 49, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 85
    {"B5", k__T_, 49, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 86
    {"B6", k__T_, 49, LandType::Rock, 1, 1, LandType::Rock, 0, {}},  // 87
    {"SH6", k__TW, 46, LandType::Water, 3, 3, LandType::Beach, 6, {0, 1, 2, 3, 4, 5}},  // 88
    {"SH7", k__TW, 46, LandType::Water, 2, 2, LandType::Beach, 1, {0}},  // 89
    {"SH8", k__TW, 46, LandType::Water, 3, 3, LandType::Beach, 8, {0, 1, 2, 3, 4, 5, 6, 7}},  // 90
    {"SH9", k__TW, 46, LandType::Water, 3, 3, LandType::Beach, 8, {0, 1, 2, 3, 4, 5, 7, 8}},  // 91
    {"SH10", k__TW, 46, LandType::Water, 2, 2, LandType::Beach, 1, {1}},  // 92
    {"D01", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 93
    {"D02", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 94
    {"D03", kD_TW, 47, LandType::Clear, 1, 2, LandType::Clear, 0, {}},  // 95
    {"D04", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 96
    {"D05", kD_TW, 47, LandType::Clear, 3, 4, LandType::Clear, 0, {}},  // 97
    {"D06", kD_TW, 47, LandType::Clear, 2, 3, LandType::Clear, 0, {}},  // 98
    {"D07", kD_TW, 47, LandType::Clear, 3, 2, LandType::Clear, 0, {}},  // 99
    {"D08", kD_TW, 47, LandType::Clear, 3, 2, LandType::Clear, 0, {}},  // 100
    {"D09", kD_TW, 47, LandType::Clear, 4, 3, LandType::Clear, 0, {}},  // 101
    {"D10", kD_TW, 47, LandType::Clear, 4, 2, LandType::Clear, 0, {}},  // 102
    {"D11", kD_TW, 47, LandType::Clear, 2, 3, LandType::Clear, 0, {}},  // 103
    {"D12", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 104
    {"D13", kD_TW, 47, LandType::Clear, 4, 3, LandType::Clear, 0, {}},  // 105
    {"D14", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 106
    {"D15", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 107
    {"D16", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 108
    {"D17", kD_TW, 47, LandType::Clear, 3, 2, LandType::Clear, 0, {}},  // 109
    {"D18", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 110
    {"D19", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 111
    {"D20", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 112
    {"D21", kD_TW, 47, LandType::Clear, 3, 2, LandType::Clear, 0, {}},  // 113
    {"D22", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 114
    {"D23", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 115
    {"D24", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 116
    {"D25", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 117
    {"D26", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 118
    {"D27", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 119
    {"D28", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 120
    {"D29", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 121
    {"D30", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 122
    {"D31", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 123
    {"D32", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 124
    {"D33", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 125
    {"D34", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 126
    {"D35", kD_TW, 47, LandType::Clear, 3, 3, LandType::Clear, 0, {}},  // 127
    {"D36", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 128
    {"D37", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 129
    {"D38", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 130
    {"D39", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 131
    {"D40", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 132
    {"D41", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 133
    {"D42", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 134
    {"D43", kD_TW, 47, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 135
    {"RV01", k__TW, 52, LandType::Water, 5, 4, LandType::Water, 0, {}},  // 136
    {"RV02", k__TW, 52, LandType::Water, 5, 3, LandType::Water, 0, {}},  // 137
    {"RV03", k__TW, 52, LandType::Water, 4, 4, LandType::Clear, 1, {7}},  // 138
    {"RV04", k__TW, 52, LandType::Water, 4, 4, LandType::Water, 0, {}},  // 139
    {"RV05", k__TW, 52, LandType::Water, 3, 3, LandType::Water, 0, {}},  // 140
    {"RV06", k__TW, 52, LandType::Water, 3, 2, LandType::Water, 0, {}},  // 141
    {"RV07", k__TW, 52, LandType::Water, 3, 2, LandType::Water, 0, {}},  // 142
    {"RV08", k__TW, 52, LandType::Water, 2, 2, LandType::Water, 0, {}},  // 143
    {"RV09", k__TW, 52, LandType::Water, 2, 2, LandType::Water, 0, {}},  // 144
    {"RV10", k__TW, 52, LandType::Water, 2, 2, LandType::Water, 0, {}},  // 145
    {"RV11", k__TW, 52, LandType::Water, 2, 2, LandType::Water, 0, {}},  // 146
    {"RV12", k__TW, 52, LandType::Water, 3, 4, LandType::Water, 0, {}},  // 147
    {"RV13", k__TW, 52, LandType::Water, 4, 4, LandType::Water, 0, {}},  // 148
    {"RV14", kD___, 52, LandType::Water, 4, 3, LandType::Water, 0, {}},  // 149
    {"RV15", kD___, 52, LandType::Water, 4, 3, LandType::Water, 0, {}},  // 150
    {"RV16", kD___, 52, LandType::Water, 6, 4, LandType::Water, 0, {}},  // 151
    {"RV17", kD___, 52, LandType::Water, 6, 5, LandType::Water, 0, {}},  // 152
    {"RV18", kD___, 52, LandType::Water, 4, 4, LandType::Water, 0, {}},  // 153
    {"RV19", kD___, 52, LandType::Water, 4, 4, LandType::Water, 0, {}},  // 154
    {"RV20", kD___, 52, LandType::Water, 6, 8, LandType::Water, 0, {}},  // 155
    {"RV21", kD___, 52, LandType::Water, 5, 8, LandType::Water, 0, {}},  // 156
    {"RV22", kD___, 52, LandType::Water, 3, 3, LandType::Water, 0, {}},  // 157
    {"RV23", kD___, 52, LandType::Water, 3, 3, LandType::Water, 0, {}},  // 158
    {"RV24", kD___, 52, LandType::Water, 3, 3, LandType::Water, 0, {}},  // 159
    {"RV25", kD___, 52, LandType::Water, 3, 3, LandType::Water, 0, {}},  // 160
    {"FORD1", kD_TW, 52, LandType::Water, 3, 3, LandType::Clear, 5, {2, 3, 4, 5, 8}},  // 161
    {"FORD2", kD_TW, 52, LandType::Water, 3, 3, LandType::Clear, 6, {0, 1, 2, 4, 7, 8}},  // 162
    {"FALLS1", kD_TW, 52, LandType::Water, 3, 3, LandType::Clear, 1, {0}},  // 163
    {"FALLS2", kD_TW, 52, LandType::Water, 3, 2, LandType::Water, 0, {}},  // 164
    {"BRIDGE1", k__TW, 52, LandType::Water, 4, 4, LandType::Clear, 6, {2, 3, 6, 9, 12, 13}},  // 165
    {"BRIDGE1D", k__TW, 52, LandType::Water, 4, 4, LandType::Clear, 4, {2, 3, 12, 13}},  // 166
    {"BRIDGE2", k__TW, 52, LandType::Water, 5, 5, LandType::Clear, 8, {0, 1, 6, 12, 18, 19, 23, 24}},  // 167
    {"BRIDGE2D", k__TW, 52, LandType::Water, 5, 5, LandType::Clear, 6, {0, 1, 18, 19, 23, 24}},  // 168
    {"BRIDGE3", kD___, 52, LandType::Water, 6, 5, LandType::Clear, 9, {3, 4, 6, 9, 11, 14, 19, 24, 25}},  // 169
    {"BRIDGE3D", kD___, 52, LandType::Water, 6, 5, LandType::Clear, 7, {3, 4, 6, 11, 19, 25, 25}},  // 170
    {"BRIDGE4", kD___, 52, LandType::Water, 6, 4, LandType::Clear, 4, {1, 8, 15, 22}},  // 171
    {"BRIDGE4D", kD___, 52, LandType::Water, 6, 4, LandType::Clear, 2, {1, 22}},  // 172
    {"SH24", kD___, 46, LandType::Rock, 3, 3, LandType::Clear, 1, {5}},  // 173
    {"SH25", kD___, 46, LandType::Rock, 3, 2, LandType::Clear, 1, {3}},  // 174
    {"SH26", kD___, 46, LandType::Rock, 3, 2, LandType::Rock, 0, {}},  // 175
    {"SH27", kD___, 46, LandType::Rock, 4, 1, LandType::Rock, 0, {}},  // 176
    {"SH28", kD___, 46, LandType::Rock, 3, 1, LandType::Rock, 0, {}},  // 177
    {"SH29", kD___, 46, LandType::Rock, 6, 2, LandType::Clear, 1, {7}},  // 178
    {"SH30", kD___, 46, LandType::Rock, 2, 2, LandType::Rock, 0, {}},  // 179
    {"SH31", kD___, 46, LandType::Rock, 3, 3, LandType::Rock, 0, {}},  // 180
    {"P16", k___W, 51, LandType::Clear, 2, 2, LandType::Clear, 0, {}},  // 181
    {"P17", k___W, 51, LandType::Clear, 4, 2, LandType::Clear, 0, {}},  // 182
    {"P18", k___W, 51, LandType::Clear, 4, 3, LandType::Clear, 0, {}},  // 183
    {"P19", k___W, 51, LandType::Clear, 4, 3, LandType::Clear, 0, {}},  // 184
    {"P20", k___W, 51, LandType::Clear, 4, 3, LandType::Clear, 0, {}},  // 185
    {"SH34", k__TW, 46, LandType::Clear, 3, 3, LandType::Water, 3, {2, 5, 8}},  // 186
    {"SH35", k__TW, 46, LandType::Clear, 3, 3, LandType::Water, 3, {0, 3, 6}},  // 187
    {"SH36", kD___, 46, LandType::Clear, 1, 1, LandType::Clear, 0, {}},  // 188
    {"SH37", kD___, 46, LandType::Clear, 1, 1, LandType::Clear, 0, {}},  // 189
    {"SH38", kD___, 46, LandType::Clear, 1, 1, LandType::Clear, 0, {}},  // 190
    {"SH39", kD___, 46, LandType::Clear, 1, 1, LandType::Clear, 0, {}},  // 191
    {"SH40", kD___, 46, LandType::Water, 3, 3, LandType::Clear, 1, {0}},  // 192
    {"SH41", kD___, 46, LandType::Clear, 3, 3, LandType::Water, 5, {0, 1, 3, 4, 6}},  // 193
    {"SH42", kD___, 46, LandType::Water, 1, 2, LandType::Water, 0, {}},  // 194
    {"SH43", kD___, 46, LandType::Water, 1, 3, LandType::Water, 0, {}},  // 195
    {"SH44", kD___, 46, LandType::Water, 1, 3, LandType::Water, 0, {}},  // 196
    {"SH45", kD___, 46, LandType::Water, 1, 2, LandType::Water, 0, {}},  // 197
    {"SH46", kD___, 46, LandType::Water, 3, 3, LandType::Clear, 3, {0, 1, 3}},  // 198
    {"SH47", kD___, 46, LandType::Water, 3, 3, LandType::Water, 0, {}},  // 199
    {"SH48", kD___, 46, LandType::Water, 3, 3, LandType::Water, 0, {}},  // 200
    {"SH49", kD___, 46, LandType::Water, 3, 3, LandType::Water, 0, {}},  // 201
    {"SH50", kD___, 46, LandType::Water, 4, 3, LandType::Clear, 1, {7}},  // 202
    {"SH51", kD___, 46, LandType::Water, 4, 3, LandType::Water, 0, {}},  // 203
    {"SH52", kD___, 46, LandType::Water, 4, 3, LandType::Water, 0, {}},  // 204
    {"SH53", kD___, 46, LandType::Water, 4, 3, LandType::Clear, 4, {0, 1, 2, 4}},  // 205
    {"SH54", kD___, 46, LandType::Water, 3, 2, LandType::Clear, 1, {0}},  // 206
    {"SH55", kD___, 46, LandType::Water, 3, 2, LandType::Clear, 1, {2}},  // 207
    {"SH56", kD___, 46, LandType::Water, 3, 2, LandType::Water, 0, {}},  // 208
    {"SH57", kD___, 46, LandType::Water, 3, 2, LandType::Water, 0, {}},  // 209
    {"SH58", kD___, 46, LandType::Water, 2, 3, LandType::Water, 0, {}},  // 210
    {"SH59", kD___, 46, LandType::Water, 2, 3, LandType::Clear, 1, {0}},  // 211
    {"SH60", kD___, 46, LandType::Water, 2, 3, LandType::Clear, 2, {3, 5}},  // 212
    {"SH61", kD___, 46, LandType::Water, 2, 3, LandType::Clear, 1, {1}},  // 213
    {"SH62", kD___, 46, LandType::Water, 6, 1, LandType::Water, 0, {}},  // 214
    {"SH63", kD___, 46, LandType::Water, 4, 1, LandType::Water, 0, {}},  // 215
}};
// clang-format on

// CellRecalcLand gives a cell with neither overlay nor template this land without asking the table.
static_assert(TemplateTypeTable[kClearTemplate].land == LandType::Clear &&
                  TemplateTypeTable[kClearTemplate].alternateCount == 0,
              "a cell without a template has the clear template's land: clear at every icon");

namespace {

// Room for 64 offsets and the end mark. The largest table row, RV20 with 6 × 8 icons, needs 48
// offsets, so a bigger row than 8 × 8 would need a larger buffer.
int16_t OccupyListBuffer[64 + 1];

// The type objects, indexed by id in the order of the table rows. The reference is not const
// because loading a theater rewrites the shape pointers in place.
std::array<TileTemplateType, kTemplateTypeCount>& Types() {
    // A function-local static is built on the first call, so static objects of other files may ask
    // for a type during start-up whatever the initialisation order. The array then stays put,
    // which keeps the pointers handed out by TileTemplateTypeAt valid.
    static std::array<TileTemplateType, kTemplateTypeCount> types =
        TypesOfRows<TileTemplateType, uint8_t, kTemplateTypeCount>(TemplateTypeTable);
    return types;
}

// Set while a template that has just been put down deletes itself: the removal from the map that its
// destructor makes must leave the stamped cells alone.
bool DeletingPlacedTemplate = false;

// Visits the cells of the playable rectangle that the template's non-empty icons cover from the cell
// at its top-left corner: put down stamps them, lift clears those that still show this template's
// icon (unless the template is deleting itself); every cell reached is redrawn and its land recomputed.
void MarkTemplateCells(uint8_t id, CellNumber cell, MarkMode mode) {
    // The id indexes the table unchecked. Both callers have already found an icon set for it,
    // which exists only for ids inside the table.
    const TemplateTypeRow& row = TemplateTypeTable[id];
    for (int r = 0; r < row.height; ++r) {
        for (int c = 0; c < row.width; ++c) {
            // A map row is 64 cells, so one icon row down adds 64. W2 (2 × 2) put at cell 100
            // covers cells 100, 101, 164 and 165 with icons 0 to 3. The sum is kept in 32 bits so
            // that the bounds test sees it before it is narrowed to a cell number.
            const int32_t target = cell + r * 64 + c;
            const uint8_t position = static_cast<uint8_t>(r * row.width + c);
            // An empty icon leaves its cell wholly untouched, so what an earlier template put
            // there keeps showing through the gap.
            if (!GameMap->InMapBounds(target) || TemplateIconIsEmpty(id, position)) continue;
            Cell& stamped = GameMap->CellAt(static_cast<CellNumber>(target));
            if (mode == MarkMode::Put) {
                // Clear ground has one form in the cells, no template and icon 0, so the clear
                // template's own id is never written here. Putting down CLEAR1 therefore erases
                // the template that a cell had.
                const bool clear = id == kClearTemplate;
                stamped.templateType = clear ? kNoTemplate : id;
                stamped.icon = clear ? 0 : position;
            } else if (mode == MarkMode::Lift && !DeletingPlacedTemplate && stamped.templateType == id &&
                       stamped.icon == position) {
                // Both type and icon had to match: a cell that another template, or another copy
                // of this one at a different offset, has since overwritten keeps its newer ground.
                stamped.templateType = kNoTemplate;
                stamped.icon = 0;
            }
            // Reached for every covered cell, also when neither branch above changed it, as in the
            // lift during self-deletion.
            CellRedraw(stamped, false);
            // Has to follow the writes above, since the land of a cell depends on the template and
            // icon it now holds.
            CellRecalcLand(stamped);
        }
    }
}

}  // namespace

// Entry 3 of the pool layouts is the template pool's; AllocateTemplate takes its capacity from the
// same entry. If the layouts are reordered or the record changes size, the build stops here.
static_assert(kPoolLayouts[3].record_size == Template::kRecordSize);

// Keeps a reference to the row, not a copy, so the row must outlive the type. The rows of
// TemplateTypeTable do, having static storage.
TileTemplateType::TileTemplateType(uint8_t typeId, const TemplateTypeRow& typeRow)
    : ObjectType(typeRow.text, typeRow.name,
                 {.stored_bit1 = true, .stored_bit4 = true, .indestructible = true}, 0, 0),
      id(typeId),
      row(typeRow) {}

// The house plays no part, as ground has no owner. True means that a template object was created
// and put down, not that a cell changed: a type without an icon set also gives true.
bool TileTemplateType::CreateAndPlace(HouseId /*house*/, CellNumber cell) const {
    return PlaceTemplate(id, cell);
}

// The object returned occupies the pool's single element until it is put down or freed, and until
// then PlaceTemplate fails for every template.
GameObject* TileTemplateType::CreateObject(HouseId /*house*/) const { return AllocateTemplate(id); }

// The list is the same for placement and other uses, and it sits in the shared buffer, so read or
// copy it before asking for the list of another type.
const int16_t* TileTemplateType::OccupyCellList(bool /*placement*/) const { return TemplateOccupyList(id); }

const TileTemplateType* TileTemplateTypeAt(uint8_t id) {
    // Ids 216 to 255 have no type. That includes kNoTemplate, so the template byte of a cell can
    // be passed in directly and gives null for clear ground.
    return id < kTemplateTypeCount ? &Types()[id] : nullptr;
}

void InitTemplateTypesOnce() {}

const TemplateTypeRow& TemplateRowOf(uint8_t id) {
    // Falling back to row 0 lets callers pass a cell's template byte as it is: kNoTemplate gets
    // the 1 × 1 clear row instead of reading past the table.
    return TemplateTypeTable[id < kTemplateTypeCount ? id : kClearTemplate];
}

// One null covers two cases, an unknown id and a type without graphics in this theater. A result
// that is not null thus proves that the id is inside the table, and several functions here index
// the table on the strength of that.
const uint8_t* TemplateShape(uint8_t id) { return id < kTemplateTypeCount ? Types()[id].IconSet() : nullptr; }

// Only the pointer is stored, so the caller must keep the icon set in memory while it is in use.
// The next LoadTemplateShapes replaces it, and an id outside the table is ignored.
void SetTemplateShape(uint8_t id, const uint8_t* shape) {
    if (id < kTemplateTypeCount) Types()[id].shape_data = shape;
}

// The id is the row's position in the table, so moving or inserting rows changes the meaning of
// ids already stored in cells. With 216 rows the highest id is 215, which leaves 255 free to mean
// none.
uint8_t TemplateTypeFromName(const char* name) {
    const int32_t id = IndexOfName(TemplateTypeTable, name);
    return id < 0 ? kNoTemplate : static_cast<uint8_t>(id);
}

// Works from the table only, so it gives the same answer whether or not the theater has the icon
// set. RV03 (id 138) lists icon 7 alone: icon 7 gives Clear and the others give Water. An unknown
// id reads the clear row and gives Clear.
LandType TemplateLand(uint8_t id, uint8_t icon) {
    const TemplateTypeRow& row = TemplateRowOf(id);
    // The count has to bound the search. Unused places in the icon array are zero, so searching
    // all nine for RV03 would also match icon 0 and wrongly turn it from Water to Clear.
    for (int i = 0; i < row.alternateCount; ++i) {
        if (row.alternateIcons[i] == icon) return row.alternateLand;
    }
    return row.land;
}

// Decides which positions of a block take part in stamping and in the occupy list. The order of
// the tests matters: the position is checked against the block's size and the icon set's count
// before the map is read, so the read stays inside the map.
bool TemplateIconIsEmpty(uint8_t id, uint8_t icon) {
    const uint8_t* shape = TemplateShape(id);
    // Without an icon set nothing can be called empty, not even a position past the size.
    // TemplateOccupyList relies on this to list the full rectangle for such types.
    if (shape == nullptr) return false;
    const TemplateTypeRow& row = TemplateTypeTable[id];
    // Positions count from 0, so a 2 × 2 template has 0 to 3 and position 4 is already outside.
    if (icon >= row.width * row.height) return true;
    if (icon >= IconSetIconCount(shape)) return true;
    return IconSetMap(shape)[icon] == kEmptyIcon;
}

// Differs from TemplateIconIsEmpty for an icon past the map: that one answers true, this one
// false. The size in the table is not consulted either, so do not swap one for the other.
bool TemplateIconMarkedEmpty(uint8_t id, uint8_t icon) {
    const uint8_t* shape = TemplateShape(id);
    return shape != nullptr && icon < IconSetIconCount(shape) && IconSetMap(shape)[icon] == kEmptyIcon;
}

// Walks the positions row by row, so the offsets come out in ascending order. An unknown id gets
// the clear row and has no icon set, which yields the single offset 0 and the end mark.
const int16_t* TemplateOccupyList(uint8_t id) {
    const TemplateTypeRow& row = TemplateRowOf(id);
    int n = 0;
    for (int i = 0; i < row.width * row.height; ++i) {
        if (TemplateIconIsEmpty(id, static_cast<uint8_t>(i))) continue;
        // Turns a position in the block into a distance in cells. In a template 3 wide, position 4
        // is row 1, column 1, giving 64 + 1 = 65.
        OccupyListBuffer[n++] = static_cast<int16_t>((i / row.width) * 64 + i % row.width);
    }
    // Written even when every icon is empty, so that a reader always finds the end and no
    // leftovers of the previous list.
    OccupyListBuffer[n] = kCellListEnd;
    return OccupyListBuffer;
}

void LoadTemplateShapes(Theater theater) {
    // Set here, next to the shapes, so that the current theater and the loaded icon sets change
    // together.
    CurrentTheater = theater;
    for (int id = 0; id < kTemplateTypeCount; ++id) {
        TileTemplateType& type = Types()[id];
        // Cleared before the theater test, because a type that this theater lacks would otherwise
        // keep the icon set of the theater loaded before.
        type.shape_data = nullptr;
        // Winter has bit 8: a mask of 0x0D contains it, while 0x05 (P01) does not, so P01 stays
        // without a shape. Theater::None has bit 0, which skips every type, and Jungle occurs only
        // in the mask of CLEAR1.
        if (!(type.row.theaters & TheaterBit(theater))) continue;
        char name[16];
        // Gives names such as "CLEAR1.TEM". The longest in the table, like "BRIDGE1D.TEM", take 12
        // characters and the terminator, which fits the 16 bytes.
        std::snprintf(name, sizeof name, "%s.%s", type.IniName(), TheaterExtension(theater));
        type.shape_data = RetrieveMixData(name);
    }
}

// Changes the cells directly, without taking the pool's element, so it also works while a template
// object exists. The icon set test rejects unknown ids too, which MarkTemplateCells needs. True
// does not promise a changed cell, as all of them may lie outside the playable rectangle.
bool StampTemplate(uint8_t id, CellNumber cell, bool put) {
    if (TemplateShape(id) == nullptr) return false;
    MarkTemplateCells(id, cell, put ? MarkMode::Put : MarkMode::Lift);
    return true;
}

// An unknown id leaves the type null. Such an object can be destroyed but not marked on the map.
Template::Template(uint8_t typeId) : type_(TileTemplateTypeAt(typeId)) {}

Template::Template(NoInit tag) : GameObject(tag) { type_ = nullptr; }

// The removal is made here because Template's overrides still apply while this body runs; in the
// base destructor, virtual calls would no longer reach Template::MarkOnMap. With no game running
// the map is left alone.
Template::~Template() {
    if (GameRunning && type_ != nullptr) RemoveFromMap();
}

// Ends the lifetime of the object it is called on, so neither the caller nor a member function may
// touch the object afterwards.
void Template::Delete() { DestroyInPool(TemplatePool, *this); }

bool Template::MarkOnMap(MarkMode mode) {
    // The type and icon set are tested first, so a template that cannot be stamped is refused
    // before the object level acts on the mode.
    if (type_ == nullptr || type_->IconSet() == nullptr || !GameObject::MarkOnMap(mode)) return false;
    MarkTemplateCells(type_->id, CoordToCell(coord), mode);
    if (mode == MarkMode::Put) {
        // The flag is a global and not a member because it must be cleared after the object is
        // gone. Without it, the lift made by the destructor would find each cell still showing its
        // icon and wipe out what was just stamped. That nested call has a mode other than put, so
        // it does not delete again.
        DeletingPlacedTemplate = true;
        Delete();
        DeletingPlacedTemplate = false;
    }
    // After a put the object no longer exists, so nothing from here on may read a member.
    return true;
}

Target Template::AsTarget() const { return TargetOfPoolElement(TargetKind::Template, this); }

Template* AllocateTemplate(uint8_t typeId) {
    // Tested before construction, so an unknown id never takes up the pool's element.
    if (TileTemplateTypeAt(typeId) == nullptr) return nullptr;
    return ConstructInPool(TemplatePool, kPoolLayouts[3].capacity, typeId);
}

// Meant for templates that are still off the map. One that went through PlaceTemplate has already
// deleted itself and must not be passed here.
void FreeTemplate(Template* object) {
    if (object != nullptr) object->Delete();
}

bool PlaceTemplate(uint8_t id, CellNumber cell) {
    // Checked before allocating, so a refused cell leaves no template behind in the pool.
    if (!CellOnMap(cell)) return false;
    Template* placed = AllocateTemplate(id);
    if (placed == nullptr) return false;
    // The pointer is dead after this call, whether or not anything was stamped. Giving the element
    // back each time is what lets the next placement succeed, since the pool holds only one.
    PutDownAndRelease(TemplatePool, *placed, CellToCoord(cell));
    return true;
}

// Load the theater's icon sets before calling this, or the templates are created and deleted
// without stamping. Lines are applied in order, so where two templates overlap, the later one's
// non-empty icons win.
void ReadTemplates(const char* scenarioText) {
    for (const SectionLine& line : ReadSectionLines("TEMPLATE", scenarioText, ",\r\n")) {
        const uint8_t id = TemplateTypeFromName(line.value.c_str());
        if (id == kNoTemplate) continue;
        // The result is ignored on purpose of continuing: a line whose cell is off the map is
        // dropped and the rest are still read.
        PlaceTemplate(id, static_cast<CellNumber>(line.keyNumber));
    }
}
