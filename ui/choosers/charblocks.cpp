#include "ui/choosers/charblocks.h"

// One entry per block of the Basic Multilingual Plane in code order, as the names are listed; a
// few ranges overlap or end before they start and stay so.
const CharBlock CHAR_BLOCKS[CHAR_BLOCK_COUNT] = {
    {0x0020, 0x007F, 1151},  // Latin
    {0x0080, 0x00FF, 1152},  // Latin Sup.
    {0x0100, 0x017F, 1153},  // Latin Ext-A
    {0x0180, 0x024F, 1154},  // Latin Ext-B
    {0x0250, 0x02AF, 1155},  // IPA Extensions
    {0x02B0, 0x02FF, 1156},  // Space Modifiers
    {0x0300, 0x036F, 1157},  // Combining Diacritics
    {0x0370, 0x03FF, 1158},  // Greek and Coptic
    {0x0400, 0x04FF, 1159},  // Cyrillic
    {0x0500, 0x052F, 1160},  // Cyrillic Sup.
    {0x0530, 0x058F, 1161},  // Armenian
    {0x0590, 0x05FF, 1162},  // Hebrew
    {0x0600, 0x06FF, 1163},  // Arabic
    {0x0700, 0x074F, 1164},  // Syriac
    {0x0750, 0x077F, 1165},  // Arabic Sup.
    {0x0780, 0x07BF, 1166},  // Thaana
    {0x07C0, 0x07FF, 1174},  // NKo
    {0x0800, 0x083F, 1167},  // Samaritan
    {0x0840, 0x085F, 1168},  // Mandaic
    {0x0860, 0x089F, 1169},  // Unkown
    {0x08A0, 0x08FF, 1170},  // Arabic Ext-A
    {0x0900, 0x097F, 1171},  // Devanagari
    {0x0980, 0x09FF, 1172},  // Bengali
    {0x0A00, 0x0A7F, 1173},  // Gurmukhi
    {0x0A80, 0x0AFF, 1175},  // Gujarati
    {0x0B00, 0x0B7F, 1176},  // Oriya
    {0x0B80, 0x0BFF, 1177},  // Tamil
    {0x0C00, 0x0C7F, 1178},  // Telugu
    {0x0C80, 0x0CFF, 1179},  // Kannada
    {0x0D00, 0x0D7F, 1180},  // Malayalam
    {0x0D80, 0x0DFF, 1181},  // Sinhala
    {0x0E00, 0x0E7F, 1182},  // Thai
    {0x0E80, 0x0EFF, 1183},  // Lao
    {0x0F00, 0x0FFF, 1184},  // Tibetan
    {0x1000, 0x109F, 1185},  // Myanmar
    {0x10AF, 0x10FF, 1186},  // Georgian
    {0x1100, 0x11FF, 1187},  // Hangul Jamo
    {0x1200, 0x137F, 1188},  // Ethiopic
    {0x1380, 0x139F, 1189},  // Ethiopic Sup.
    {0x13A0, 0x13FF, 1190},  // Cherokee
    {0x1400, 0x167F, 1191},  // Unified Canadian Aboriginal Syllabics
    {0x1680, 0x169F, 1192},  // Ogham
    {0x16A0, 0x16FF, 1193},  // Runic
    {0x1700, 0x171F, 1194},  // Tagalog
    {0x1720, 0x173F, 1195},  // Hanunoo
    {0x1740, 0x175F, 1196},  // Buhid
    {0x1760, 0x177F, 1197},  // Tagbanwa
    {0x1780, 0x17FF, 1198},  // Khmer
    {0x1800, 0x18AF, 1199},  // Mongolian
    {0x18B0, 0x18FF, 1200},  // Unified Canadian Aboriginal Syllabics Ext.
    {0x1900, 0x194F, 1201},  // Limbu
    {0x1950, 0x197F, 1202},  // Tai Le
    {0x1980, 0x19DF, 1203},  // Tai Lue
    {0x19E0, 0x19FF, 1198},  // Khmer
    {0x1A00, 0x1A1F, 1204},  // Buginese
    {0x1A20, 0x1AAF, 1205},  // Tai Tham
    {0x1AB0, 0x1AFF, 1169},  // Unkown
    {0x1B00, 0x1B7F, 1206},  // Balinese
    {0x1B80, 0x1BBF, 1207},  // Sundanese
    {0x1BC0, 0x1BFF, 1208},  // Batak
    {0x1C00, 0x1C4F, 1209},  // Lepcha
    {0x1C50, 0x1C7F, 1210},  // Ol Chiki
    {0x1C80, 0x1CBF, 1169},  // Unkown
    {0x1CC0, 0x1CCF, 1211},  // Sundanese Ext.
    {0x1CD0, 0x1CFF, 1212},  // Vedic Extns.
    {0x1D00, 0x1D7F, 1213},  // Phonetic Extns.
    {0x1D80, 0x1DBF, 1214},  // Phonetic Extns. Sup.
    {0x1DC0, 0x1DFF, 1215},  // Comb. Diacritics Sup.
    {0x1E00, 0x1EFF, 1216},  // Latin Ext. Additional
    {0x1F00, 0x1FFF, 1217},  // Greek Ext.
    {0x2000, 0x206F, 1218},  // General Punctuation
    {0x2070, 0x209F, 1219},  // Subscript/Superscript
    {0x20A0, 0x20CF, 1220},  // Currency
    {0x20D0, 0x20FF, 1221},  // Diacritic Symb.
    {0x2100, 0x214F, 1222},  // Letterlike Symb.
    {0x2150, 0x218F, 1223},  // Number Forms
    {0x2190, 0x21FF, 1224},  // Arrows
    {0x2200, 0x22FF, 1225},  // Math Operators
    {0x2300, 0x23FF, 1226},  // Misc. Technical
    {0x2400, 0x243F, 1227},  // Control Pictures
    {0x2440, 0x245F, 1228},  // OCR
    {0x2460, 0x24FF, 1229},  // Encl. Alphanumerics
    {0x2500, 0x257F, 1230},  // Box Drawing
    {0x2580, 0x259F, 1231},  // Block Elements
    {0x25A0, 0x25FF, 1232},  // Geometric Shapes
    {0x2600, 0x26FF, 1233},  // Misc. Symbols
    {0x2700, 0x27BF, 1234},  // Dingbats
    {0x27C0, 0x27EF, 1235},  // Misc. Math Symb-A
    {0x27F0, 0x27FF, 1236},  // Sup. Arrows-A
    {0x2800, 0x28FF, 1237},  // Braille Patterns
    {0x2900, 0x297F, 1238},  // Sup. Arrows-B
    {0x2980, 0x29FF, 1239},  // Misc. Math Symb-B
    {0x2A00, 0x2AFF, 1240},  // Sup. Math Operators
    {0x2B00, 0x2BFF, 1241},  // Misc. Symbols & Arrows
    {0x2C00, 0x2C5F, 1242},  // Glagolitic
    {0x2C60, 0x2C7F, 1243},  // Latin Ext-C
    {0x2C70, 0x2CFF, 1244},  // Coptic
    {0x2D00, 0x2D2F, 1245},  // Georgian Sup.
    {0x2D30, 0x2D7F, 1246},  // Tifinagh
    {0x2D80, 0x2DDF, 1247},  // Ethiopic Ext.
    {0x2DE0, 0x2DFF, 1248},  // Cyrillic Ext-A
    {0x2E00, 0x2E7F, 1249},  // Sup. Punctuation
    {0x2E80, 0x28FF, 1250},  // CJK Radicals Sup.
    {0x2F00, 0x2FDF, 1251},  // Kangxi Radicals
    {0x2FE0, 0x2FEF, 1169},  // Unkown
    {0x2FF0, 0x2FFF, 1252},  // Ideograph Desc. Chars
    {0x3000, 0x303F, 1253},  // CJK Symb. and Punc.
    {0x3040, 0x309F, 1254},  // Hiragana
    {0x30A0, 0x30FF, 1255},  // Katakana
    {0x3100, 0x312F, 1256},  // Bopomofo
    {0x3130, 0x318F, 1257},  // Hangul Comp. Jamo
    {0x3190, 0x319F, 1258},  // Kanbun
    {0x31A0, 0x31BF, 1259},  // Bopomofo Ext.
    {0x31C0, 0x31EF, 1260},  // CJK Strokes
    {0x31F0, 0x31FF, 1261},  // Katakana Phon. Extens.
    {0x3200, 0x32FF, 1262},  // Enc. CJK Letters & Months
    {0x3300, 0x33FF, 1263},  // CJK Comp.
    {0x3400, 0x4DBF, 1264},  // CJK Uni. Ideographs Ext-A
    {0x4DC0, 0x4DFF, 1265},  // Yijing Hexagrams
    {0x4E00, 0x9FFF, 1266},  // CJK Uni. Ideographs
    {0xA000, 0xA48F, 1267},  // Yi Syllables
    {0xA490, 0xA4CF, 1268},  // Yi Radicals
    {0xA4D0, 0xA4FF, 1269},  // Lisu
    {0xA500, 0xA63F, 1270},  // Vai
    {0xA640, 0xA69F, 1271},  // Cyrillic Ext-B
    {0xA6A0, 0xA6FF, 1272},  // Bamum
    {0xA700, 0xA71F, 1273},  // Mofifier Tone Letters
    {0xA720, 0xA7FF, 1274},  // Latin Ext-D
    {0xA800, 0xA82F, 1275},  // Syloti Nagri
    {0xA830, 0xA83F, 1276},  // Indic Number Forms
    {0xA840, 0xA87F, 1277},  // Phags-pa
    {0xA880, 0xA8DF, 1278},  // Saurashtra
    {0xA8E0, 0xA8FF, 1279},  // Deva Ext.
    {0xA900, 0xA92F, 1280},  // Kayah Li
    {0xA930, 0xA95F, 1281},  // Rejang
    {0xA960, 0xA97F, 1282},  // Hangul Jamo Ext-A
    {0xA980, 0xA9DF, 1283},  // Javanese
    {0xA9E0, 0xA9FF, 1169},  // Unkown
    {0xAA00, 0xAA5F, 1286},  // Cham
    {0xAA60, 0xAA7F, 1284},  // Myanmar Ext-A
    {0xAA80, 0xAADF, 1285},  // Tai Viet
    {0xAAE0, 0xAAFF, 1290},  // Meetei Mayek
    {0xAB00, 0xAB2F, 1287},  // Ethiopic Ext-A
    {0xAB30, 0xAB6F, 1288},  // Warang Chiti
    {0xAB70, 0xAB8F, 1169},  // Unkown
    {0xAB90, 0xABBF, 1289},  // Beria
    {0xABC0, 0xABFF, 1290},  // Meetei Mayek
    {0xAC00, 0xD7AF, 1291},  // Hangul Syllables
    {0xD7B0, 0xD7FF, 1292},  // Hangul Jamo Ext-B
    {0xD800, 0xDB7F, 1293},  // High Surrogates
    {0xDB80, 0xDBFF, 1294},  // High Private Use Surrogates
    {0xDC00, 0xDFFF, 1295},  // Low Surrogates
    {0xE000, 0xF8FF, 1296},  // Private Use Area
    {0xF900, 0xFAFF, 1297},  // CJK Comp. Ideographs
    {0xFB00, 0xFB4F, 1298},  // Alphabetic Pres. Forms
    {0xFB50, 0xFDFF, 1299},  // Arabic Pres. Forms-A
    {0xFE00, 0xFE0F, 1300},  // Variation Selectors
    {0xFE10, 0xFE1F, 1301},  // Vertical Forms
    {0xFE20, 0xFE2F, 1302},  // Combining Half Marks
    {0xFE30, 0xFE4F, 1303},  // CJK Com. Forms
    {0xFE50, 0xFE6F, 1304},  // Small Form Variants
    {0xFE70, 0xFEFF, 1305},  // Arabic Pres. Forms-B
    {0xFF00, 0xFFEF, 1306},  // Halfwidth & Fullwidth Forms
    {0xFFF0, 0xFFFF, 1307},  // Specials
};
