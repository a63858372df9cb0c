#include "ui/menus/menutables.h"

// {text, help, category, parent category, columns, rows, cell width, cell height, sort kind}
const MenuGroup MATH_GROUPS[MATH_GROUP_COUNT] = {
    {1788, 438, 17, 0, 0, 0, 0, 0, 1},  // Numbers
    {1787, 438, 1, 0, 0, 0, 0, 0, 1},  // Arithmetic
    {272, 438, 19, 0, 0, 0, 0, 0, 1},  // Trigonometry
    {265, 438, 9, 0, 0, 0, 0, 0, 1},  // Hyperbolic
    {269, 438, 18, 0, 0, 0, 0, 0, 1},  // Probability
    {193, 438, 10, 0, 0, 0, 0, 0, 1},  // List
    {194, 438, 11, 0, 0, 0, 0, 0, 1},  // Matrix
    {1953, 438, 8, 0, 0, 0, 0, 0, 1},  // Special
    {191, 438, 2, 1, 0, 0, 0, 0, 1},  // Complex
    {1786, 438, 3, 1, 0, 0, 0, 0, 1},  // Exponential
    {1140, 438, 4, 18, 0, 0, 0, 0, 1},  // Random
    {1950, 438, 5, 18, 0, 0, 0, 0, 1},  // Density
    {1951, 438, 6, 18, 0, 0, 0, 0, 1},  // Cumulative
    {1952, 438, 7, 18, 0, 0, 0, 0, 1},  // Inverse
    {1782, 438, 14, 11, 0, 0, 0, 0, 1},  // Create
    {1955, 438, 13, 11, 0, 0, 0, 0, 1},  // Basic
    {1784, 438, 15, 11, 0, 0, 0, 0, 1},  // Advanced
    {1956, 438, 16, 11, 0, 0, 0, 0, 1},  // Factorize
    {1954, 438, 12, 11, 0, 0, 0, 0, 1},  // Vector
};
const MenuGroup CAS_GROUPS[CAS_GROUP_COUNT] = {
    {253, 438, 22, 0, 0, 0, 0, 0, 1},  // Algebra
    {252, 438, 24, 0, 0, 0, 0, 0, 1},  // Calculus
    {756, 438, 33, 0, 0, 0, 0, 0, 1},  // Solve
    {1935, 438, 39, 0, 0, 0, 0, 0, 1},  // Rewrite
    {266, 438, 29, 0, 0, 0, 0, 0, 1},  // Integer
    {268, 438, 34, 0, 0, 0, 0, 0, 1},  // Polynomial
    {1934, 438, 32, 0, 0, 0, 0, 0, 1},  // Plot
    {254, 438, 23, 22, 0, 0, 0, 0, 1},  // Extract
    {1936, 438, 25, 24, 0, 0, 0, 0, 1},  // Differential
    {1937, 438, 26, 24, 0, 0, 0, 0, 1},  // Integral
    {1938, 438, 27, 24, 0, 0, 0, 0, 1},  // Limits
    {1939, 438, 28, 24, 0, 0, 0, 0, 1},  // Transform
    {1940, 438, 30, 29, 0, 0, 0, 0, 1},  // Prime
    {1941, 438, 31, 29, 0, 0, 0, 0, 1},  // Division
    {1942, 438, 35, 34, 0, 0, 0, 0, 1},  // Create
    {1943, 438, 36, 34, 0, 0, 0, 0, 1},  // Algebra
    {1944, 438, 37, 34, 0, 0, 0, 0, 1},  // Special
    {1945, 438, 40, 39, 0, 0, 0, 0, 1},  // Exp & Ln
    {1947, 438, 42, 39, 0, 0, 0, 0, 1},  // Sine
    {1946, 438, 41, 39, 0, 0, 0, 0, 1},  // Cosine
    {1948, 438, 43, 39, 0, 0, 0, 0, 1},  // Tangent
    {1949, 438, 44, 39, 0, 0, 0, 0, 1},  // Trig
};
const MenuGroup HOME_VARS_GROUPS[HOME_VARS_GROUP_COUNT] = {
    {202, 1084, 69, 0, 0, 0, 0, 0, 1},  // Real
    {191, 1085, 65, 0, 0, 0, 0, 0, 1},  // Complex
    {193, 1086, 66, 0, 0, 0, 0, 0, 1},  // List
    {194, 1087, 67, 0, 0, 0, 0, 0, 1},  // Matrix
    {603, 1088, 70, 0, 0, 0, 0, 0, 1},  // Graphics
    {195, 1089, 68, 0, 0, 0, 0, 0, 1},  // Settings
    {266, 1089, 71, 68, 0, 0, 0, 0, 1},  // Integer
};
const MenuGroup CMDS_GROUPS[CMDS_GROUP_COUNT] = {
    {424, 1188, 56, 0, 0, 0, 0, 0, 1},  // Strings
    {422, 1194, 57, 0, 0, 0, 0, 0, 2},  // Drawing
    {194, 1209, 60, 0, 0, 0, 0, 0, 2},  // Matrix
    {425, 1217, 61, 0, 0, 0, 0, 0, 2},  // App Functions
    {266, 1222, 62, 0, 0, 0, 0, 0, 2},  // Integer
    {423, 1226, 63, 0, 0, 0, 0, 0, 2},  // I/O
    {12, 1230, 64, 0, 0, 0, 0, 0, 2},  // More
    {1968, 1197, 58, 57, 0, 0, 0, 0, 2},  // Pixels
    {1969, 1203, 59, 57, 0, 0, 0, 0, 2},  // Cartesian
};

const UnitCategory UNIT_CATEGORIES[UNIT_CATEGORY_COUNT] = {
    {858, 30, 35, 4, 5},  // Prefix
    {859, 45, 35, 4, 3},  // Length
    {860, 50, 35, 4, 3},  // Area
    {861, 45, 40, 4, 3},  // Volume
    {862, 40, 35, 2, 3},  // Time
    {863, 45, 45, 4, 3},  // Speed
    {864, 50, 30, 4, 4},  // Mass
    {865, 60, 45, 3, 2},  // Acceleration
    {866, 50, 45, 3, 3},  // Force
    {867, 50, 45, 3, 3},  // Energy
    {868, 60, 60, 3, 2},  // Power
    {869, 53, 60, 3, 3},  // Pressure
    {870, 60, 35, 2, 2},  // Temperature
    {871, 60, 35, 4, 3},  // Electricity
    {872, 60, 35, 1, 2},  // Light
    {873, 60, 35, 3, 3},  // Angle
    {874, 50, 50, 2, 2},  // Viscosity
    {875, 45, 35, 3, 3},  // Radiation
};
const ConstantRecord CONSTANTS[CONSTANT_COUNT] = {
    {1049, u"NA", u"6.02214179E23", u"(1/mol)"},  // Avogadro's number
    {1050, u"k", u"1.3806504E-23", u"(J/K)"},  // Boltzmann
    {1051, u"Vm", u"22.41410", u"(l/mol)"},  // molar volume
    {1052, u"R", u"8.314472", u"(J/(mol*K))"},  // universal gas
    {1053, u"StdT", u"273.15", u"K"},  // standard temperature
    {1054, u"StdP", u"101.325", u"kPa"},  // standard pressure
    {1055, u"\u03C3", u"5.67040E-8", u"(W/(m^2*K^4))"},  // Stefan-Boltzmann
    {1056, u"c", u"299792458", u"(m/s)"},  // speed of light
    {1057, u"\u03B5\u20800", u"8.85418781760E-12", u"(F/m)"},  // permittivity
    {1058, u"\u03BC\u20800", u"1.25663706140E-6", u"(H/m)"},  // permeability
    {1059, u"g", u"9.80665", u"(m/(s^2))"},  // acceleration of gravity
    {1060, u"G", u"6.67428E-11", u"(m^3/(s^2*kg))"},  // gravitation
    {1061, u"h", u"6.6260755E-34", u"(J*s)"},  // Planck's
    {1062, u"hbar", u"1.054571628E-34", u"(J*s)"},  // Dirac's
    {1063, u"q", u"1.602176487E-19", u"C"},  // electronic charge
    {1064, u"me", u"9.10938215E-31", u"kg"},  // electron mass
    {1065, u"qme", u"1.758820150E11", u"(C/kg)"},  // q/me ratio
    {1066, u"mp", u"1.672621637E-27", u"kg"},  // proton mass
    {1067, u"mpme", u"1836.15267247", u""},  // mp/me ratio
    {1068, u"\u03B1", u"7.2973525376E-3", u""},  // fine structure
    {1069, u"\u03C6", u"2.067833667E-15", u"Wb"},  // mag flux quantum
    {1070, u"F", u"96485.3399", u"(C/mol)"},  // Faraday
    {1071, u"R\u221E", u"10973731.5685", u"(1/m)"},  // Rydberg
    {1072, u"a\u20800", u"5.2917720859E-2", u"nm"},  // Bohr radius
    {1073, u"\u03BCB", u"9.27400915E-24", u"(J/T)"},  // Bohr magneton
    {1074, u"\u03BCN", u"5.05078324E-27", u"(J/T)"},  // nuclear magneton
    {1075, u"\u03BB\u20800", u"1.23984246739E3", u"nm"},  // photon wavelength
    {1076, u"f\u20800", u"2.41798834016E14", u"Hz"},  // photon frequency
    {1077, u"\u03BBc", u"2.4263102175E-3", u"m"},  // Compton wavelength
};
const ProgramCommand PROGRAM_COMMANDS[PROGRAM_COMMAND_COUNT] = {
    {u"BEGIN END", u"BEGIN\n\nEND;\n", 741, 6},
    // A word with an optional argument keeps a space before the caret: the argument stays apart.
    {u"RETURN", u"RETURN ;", 1239, 1},
    {u"KILL", u"KILL;", 891, 1},
    {u"IF THEN", u"IF  THEN\n\nEND;\n", 867, 12},
    {u"IF THEN ELSE", u"IF  THEN\n\nELSE\n\nEND;\n", 867, 18},
    {u"CASE", u"CASE\nIF  THEN  END;\nIF  THEN  END;\nDEFAULT\nEND;\n", 756, 40},
    {u"IFERR", u"IFERR  THEN\n\nEND;\n", 868, 12},
    {u"IFERR ELSE", u"IFERR  THEN\n\nELSE\n\nEND;\n", 868, 18},
    {u"FOR", u"FOR  FROM  TO  DO\n\nEND;\n", 830, 20},
    {u"FOR STEP", u"FOR  FROM  TO  STEP  DO\n\nEND;\n", 830, 26},
    {u"FOR DOWN", u"FOR  FROM  DOWNTO  DO\n\nEND;\n", 830, 24},
    {u"FOR DOWN STEP", u"FOR  FROM  DOWNTO  STEP  DO\n\nEND;\n", 830, 30},
    {u"WHILE", u"WHILE  DO\n\nEND;\n", 1245, 10},
    {u"REPEAT", u"REPEAT \nUNTIL ;\n", 1246, 9},
    {u"BREAK", u"BREAK ;", 751, 1},
    {u"CONTINUE", u"CONTINUE ;", 776, 1},
    {u"LOCAL", u"LOCAL ;", 910, 1},
    {u"EXPORT", u"EXPORT ;", 821, 1},
    {u"EXPORT", u"EXPORT ()\nBEGIN\n\nEND;\n", 821, 15},
    {u"VIEW", u"VIEW \"\"", 1247, 1},
    {u"KEY", u"KEY K_()", 1248, 2},
};

const ConstantGroup CONSTANT_GROUPS[CONSTANT_GROUP_COUNT] = {{414, 0, 6}, {415, 6, 6}, {416, 12, 17}};

const int32_t PROGRAM_COMMAND_SPLITS[PROGRAM_COMMAND_GROUP_COUNT + 1] = {0, 3, 8, 16, 18, 21};
const uint32_t PROGRAM_COMMAND_GROUP_TEXTS[PROGRAM_COMMAND_GROUP_COUNT] = {1354, 421, 267, 1355, 250};

const uint16_t PALETTE_COLOURS[PALETTE_COLOUR_COUNT] = {
    0x0000, 0x7FFF, 0x6318, 0x4210, 0x294A, 0x7C00, 0x7E80, 0x7FE0, 0x7F40, 0x03E0,
    0x03FF, 0x001F, 0x7C1F, 0x4000, 0x4200, 0x0200, 0x0210, 0x0010, 0x4010, 0x027A,
};
