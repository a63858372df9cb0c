// Constants and coefficient tables of the distribution functions, 15 digits each. A digit typed
// wrong here shows only as lost accuracy, so the tables are checked against a second copy.
#include "numbers/probacalc_tables.h"

namespace proba {

namespace {
// Digits are packed BCD: the top nibble stays 0, d14 sits in bits 56 to 59 and d0 in the lowest
// nibble. A literal therefore needs sixteen hex characters with no letters; one digit too few
// shifts the value by a power of ten.
constexpr uint64_t ONE = 0x0100000000000000ull;
// d14.d13...d0 x 10^e, positive and negative.
constexpr BcdReal P(int32_t e, uint64_t m) { return MakeBcdReal(BCD_KIND_POSITIVE, e, m); }
// The sign lives in the kind, not the mantissa: N(-5, 0x0236384880950176) is
// -0.0000236384880950176.
constexpr BcdReal N(int32_t e, uint64_t m) { return MakeBcdReal(BCD_KIND_NEGATIVE, e, m); }
}  // namespace

// A namespace-scope const is private to its source file by default; the extern declarations in the
// included header are what let other files link to these.
const BcdReal kMachep = P(-12, ONE);
const BcdReal kBig = P(12, ONE);
// Exact reciprocal of kBig, so scaling by either moves only the exponent and loses no digits. It
// equals kMachep in value but has another role: tuning the threshold must leave this pair alone.
const BcdReal kBigInv = P(-12, ONE);
// Reads as 1776.468370065. It is both the cut-off of BcdGamma and the beta factor's switch to
// logarithms, so a change moves both.
const BcdReal kMaxGam = P(3, 0x0177646837006500ull);
const BcdReal kMaxLog = P(5, 0x0115129254649702ull);
// This is -49999 ln 10, one ln 10 smaller in size than kMaxLog, so the two limits are not mirror
// images.
const BcdReal kMinLog = N(5, 0x0115126952064609ull);
const BcdReal kLs2Pi = P(-1, 0x0918938533204673ull);
const BcdReal kLogPi = P(0, 0x0114472988584940ull);
const BcdReal kPi = P(0, 0x0314159265358979ull);
const BcdReal kTwoPi = P(0, 0x0628318530717959ull);
const BcdReal kInvSqrt2Pi = P(-1, 0x0398942280401432ull);
const BcdReal kSqrt2Pi = P(0, 0x0250662827463100ull);
const BcdReal kExpM2 = P(-1, 0x0135335283236613ull);
// Adds up with kExpM2 to exactly 1 in 15 digits (0.135335283236613 + 0.864664716763387); change
// the two together.
const BcdReal kOneMinusExpM2 = P(-1, 0x0864664716763387ull);
const BcdReal kAlmostOne = P(-1, 0x0999999999999999ull);
// Lies 2.1E-13 above kPi, so swapping one for the other can alter the last digits of a result.
const BcdReal kPi12 = P(0, 0x0314159265359000ull);

// Nine coefficients make degree 8, so BcdPolyEval takes n = 8, one less than the array size. The
// last two are close to 1/288 and 1/12, the first terms of Stirling's series in 1/x.
const BcdReal kGammaStir[9] = {
    P(-4, 0x0714739137814361ull), N(-5, 0x0236384880950176ull), N(-4, 0x0595023755405633ull),
    P(-5, 0x0698933226062319ull), P(-4, 0x0784033484274475ull), N(-4, 0x0229471974787319ull),
    N(-3, 0x0268132716187630ull), P(-3, 0x0347222222223008ull), P(-2, 0x0833333333333333ull),
};
// Higher powers of 1/x fade as x grows, so degree 5 is enough here and n is 5.
const BcdReal kGammaStirLarge[6] = {
    P(-5, 0x0697281375836586ull), P(-4, 0x0784039221720067ull), N(-4, 0x0229472093621399ull),
    N(-3, 0x0268132716049383ull), P(-3, 0x0347222222222222ull), P(-2, 0x0833333333333333ull),
};
// This and kGammaQ both end in 1, which makes their quotient exactly 1 at argument 0.
const BcdReal kGammaP[8] = {
    P(-5, 0x0421276048747162ull), P(-4, 0x0454293196060801ull), P(-3, 0x0409266682839404ull),
    P(-2, 0x0238536324346111ull), P(-1, 0x0111306281601936ull), P(-1, 0x0362951543664024ull),
    P(-1, 0x0837800430157313ull), P(0, ONE),
};
// One entry longer than kGammaP, degree 8 against 7, so the two evaluations need different n.
const BcdReal kGammaQ[9] = {
    N(-5, 0x0139714851747617ull), P(-4, 0x0234658405916065ull), N(-3, 0x0123779924665315ull),
    N(-4, 0x0795593368249475ull), P(-2, 0x0277370656584007ull), N(-2, 0x0463388767124453ull),
    N(-1, 0x0224351090567034ull), P(-1, 0x0415016095058847ull), P(0, ONE),
};
// The series starts 1 + 0.577x, with Euler's constant next to last; x times the series gives
// 1/Γ(x).
const BcdReal kGammaS[9] = {
    N(-3, 0x0119394505138151ull), P(-3, 0x0722059947803691ull), N(-3, 0x0962202336040627ull),
    N(-2, 0x0421977336070592ull), P(-1, 0x0166538611372081ull), N(-2, 0x0420026350340334ull),
    N(-1, 0x0655878071520254ull), P(-1, 0x0577215664901533ull), P(0, ONE),
};
// Against kGammaS the even powers change sign and the odd ones keep theirs. The sizes differ too
// (leading 0.001133 against 0.001194), so flipping signs in one table does not yield the other.
const BcdReal kGammaSN[9] = {
    P(-3, 0x0113337416724389ull), P(-3, 0x0722083726189317ull), P(-3, 0x0962191115503598ull),
    N(-2, 0x0421977334373119ull), N(-1, 0x0166538611394441ull), N(-2, 0x0420026350340211ull),
    P(-1, 0x0655878071520254ull), P(-1, 0x0577215664901533ull), N(0, ONE),
};

const BcdReal kLnGammaA[7] = {
    P(-3, 0x0488502614243227ull), N(-3, 0x0188080193811938ull), P(-4, 0x0841272329732250ull),
    N(-4, 0x0595234585176569ull), P(-4, 0x0793650779585507ull), N(-3, 0x0277777777775035ull),
    P(-2, 0x0833333333333333ull),
};
const BcdReal kLnGammaB[7] = {
    N(3, 0x0216369082764381ull), N(4, 0x0872387152284351ull), N(6, 0x0110432681469146ull),
    N(6, 0x0611122501200521ull), N(7, 0x0162556806254370ull), N(7, 0x0200393741810381ull),
    N(6, 0x0887566678365070ull),
};
// The leading 1 is implied, so seven entries mean degree 7 and n = 7 in BcdPolyEvalMonic.
// kLnGammaB also has seven entries but is degree 6, with n = 6 in BcdPolyEval.
const BcdReal kLnGammaC[7] = {
    N(2, 0x0513948148443537ull), N(4, 0x0340357084053430ull), N(5, 0x0622744116406621ull),
    N(6, 0x0481494037941188ull), N(7, 0x0178543328704507ull), N(7, 0x0313864640765618ull),
    N(7, 0x0209933671775789ull),
};

const BcdReal kNdtriP0[8] = {
    P(-3, 0x0877967942005507ull), N(-1, 0x0764954496778438ull), P(0, 0x0297149367671155ull),
    N(0, 0x0414498003693375ull), P(0, 0x0276535991300083ull), N(-1, 0x0957045681779427ull),
    P(-1, 0x0165921937509796ull), N(-2, 0x0114001396988536ull),
};
// One entry shorter than kNdtriP0 yet of the same degree 7, because the leading 1 is not stored; n
// = 7 suits both evaluators.
const BcdReal kNdtriQ0[7] = {
    N(0, 0x0530384696460372ull), P(0, 0x0990887537525672ull), N(0, 0x0903131865545938ull),
    P(0, 0x0449611850852321ull), N(0, 0x0125001692142482ull), P(-1, 0x0182384072500004ull),
    N(-2, 0x0108863315100642ull),
};
const BcdReal kNdtriP1[10] = {
    P(0, 0x0430284975043555ull), P(1, 0x0436020945183709ull), P(1, 0x0945461332884476ull),
    P(1, 0x0933673565315187ull), P(1, 0x0530504647219185ull), P(1, 0x0177585183628846ull),
    P(0, 0x0364030834013701ull), P(-1, 0x0369135490017122ull), P(-2, 0x0140353027499807ull),
    P(-4, 0x0137714511138096ull),
};
const BcdReal kNdtriQ1[9] = {
    P(1, 0x0200142510917053ull), P(1, 0x0707989396389149ull), P(1, 0x0803327726519467ull),
    P(1, 0x0503471512155366ull), P(1, 0x0177982013734263ull), P(0, 0x0384555494495470ull),
    P(-1, 0x0399362739018124ull), P(-2, 0x0152687068952219ull), P(-4, 0x0149870067628668ull),
};
// Each numerator belongs with the denominator of the same number; a mixed pair would still give a
// finite but wrong quantile.
const BcdReal kNdtriP2[8] = {
    P(0, 0x0324452572531291ull), P(0, 0x0685625648812842ull), P(0, 0x0376547934042314ull),
    P(0, 0x0124089330173454ull), P(-1, 0x0174028229279137ull), P(-3, 0x0908283420099311ull),
    P(-4, 0x0161787012182278ull), P(-7, 0x0737740564305450ull),
};
const BcdReal kNdtriQ2[7] = {
    P(0, 0x0602150948172751ull), P(0, 0x0352846385715694ull), P(0, 0x0128918531565630ull),
    P(-1, 0x0187429014261570ull), P(-3, 0x0986765592089964ull), P(-4, 0x0176045243408426ull),
    P(-7, 0x0802828850068854ull),
};
const BcdReal kNdtriP3[8] = {
    P(0, 0x0202033109130277ull), P(0, 0x0213302066158741ull), P(-1, 0x0211482221789871ull),
    N(-3, 0x0650090961524607ull), N(-4, 0x0727931520073734ull), N(-5, 0x0127540467561028ull),
    N(-8, 0x0643396638761334ull), N(-11, 0x0777282838094816ull),
};
const BcdReal kNdtriQ3[7] = {
    P(0, 0x0227821099715345ull), P(-1, 0x0234532183887044ull), N(-3, 0x0691670889971996ull),
    N(-4, 0x0790854208873786ull), N(-5, 0x0138765238948022ull), N(-8, 0x0700147686755919ull),
    N(-11, 0x0845849426378768ull),
};

// Each count is typed by hand and must equal the array's length, since the pointer carries no
// size; a larger one reads past the end. A table left out here escapes the check.
const NamedTable kNamedTables[] = {
    {"MACHEP", &kMachep, 1},
    {"BIG", &kBig, 1},
    {"BIGINV", &kBigInv, 1},
    {"MAXGAM", &kMaxGam, 1},
    {"MAXLOG", &kMaxLog, 1},
    {"MINLOG", &kMinLog, 1},
    {"LS2PI", &kLs2Pi, 1},
    {"LOGPI", &kLogPi, 1},
    {"PI", &kPi, 1},
    {"TWO_PI", &kTwoPi, 1},
    {"INV_SQRT_2PI", &kInvSqrt2Pi, 1},
    {"SQRT_2PI", &kSqrt2Pi, 1},
    {"EXPM2", &kExpM2, 1},
    {"ONE_MINUS_EXPM2", &kOneMinusExpM2, 1},
    {"ALMOST_ONE", &kAlmostOne, 1},
    {"PI_12", &kPi12, 1},
    {"STIR", kGammaStir, 9},
    {"STIR_LARGE", kGammaStirLarge, 6},
    {"GP", kGammaP, 8},
    {"GQ", kGammaQ, 9},
    {"GS", kGammaS, 9},
    {"GSN", kGammaSN, 9},
    {"LGA", kLnGammaA, 7},
    {"LGB", kLnGammaB, 7},
    {"LGC", kLnGammaC, 7},
    {"P0", kNdtriP0, 8},
    {"Q0", kNdtriQ0, 7},
    {"P1", kNdtriP1, 10},
    {"Q1", kNdtriQ1, 9},
    {"P2", kNdtriP2, 8},
    {"Q2", kNdtriQ2, 7},
    {"P3", kNdtriP3, 8},
    {"Q3", kNdtriQ3, 7},
};
// Computed here because the header declares the array without a size, so sizeof cannot work
// elsewhere.
const int kNamedTableCount = static_cast<int>(sizeof kNamedTables / sizeof kNamedTables[0]);

}  // namespace proba
