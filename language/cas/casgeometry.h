// What the Geometry app asks of the CAS library: its figures are CAS values throughout, held as the
// opaque copies of casbridge.h (void*, released with CasValueRelease). No library type appears here.
// Every function runs on the CAS thread only; off it, on a null or misshapen value, or when the
// library throws, it answers its failure (null, false, −1 or an error code) and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/values.h"

// ---- Values and lists ----
void* CasGeoInteger(int32_t n);
// The library's undefined value.
void* CasGeoUndef();
// A CAS identifier of that UTF-8 name; null for an empty name or a text that reads as anything else.
void* CasGeoIdentifier(const char* name);
// true with *out for a CAS integer (a small one: big integers are not integers here).
bool CasGeoIntegerOf(const void* cas, int32_t* out);
// True when the library reads the name as one of its commands or constants (sin, point, pi, i),
// or not as an identifier at all: no free name for a figure.
bool CasGeoIsLibraryName(const char* name);
// A vector of any subtype; a sequence is the subtype the library prints without brackets.
bool CasGeoIsList(const void* cas);
bool CasGeoIsSequence(const void* cas);
// A new list (sequence: the sequence subtype) of copies of the elements (null: the integer 0).
void* CasGeoList(int32_t count, const void* const* elements, bool sequence);
// count copies of the integer 0.
void* CasGeoZeros(int32_t count);
// In place: a copy of element appended; element i removed (later ones move up). false when list
// is no list or i is outside it.
bool CasGeoListAppend(void* list, const void* element);
bool CasGeoListErase(void* list, int32_t i);
// A copy of element inserted before index i (appended for i at or past the end).
bool CasGeoListInsert(void* list, int32_t i, const void* element);
// Two values the library takes as equal (its ==, unevaluated).
bool CasGeoEqual(const void* a, const void* b);

// ---- Assignments, traces and points on curves ----
enum class CasGeoKind : int32_t { Other = 0, Sto = 1, Trace = 2, Element = 3, Identifier = 4 };
// What the value is: sto(e, n), trace(a), element(…), an identifier, or anything else.
CasGeoKind CasGeoKindOf(const void* cas);
// sto(expression, name); null when name is no identifier.
void* CasGeoMakeSto(const void* expression, const void* name);
void* CasGeoMakeTrace(const void* argument);
// element(carrier, parameter) or, with a resolution, element(carrier, parameter, resolution).
void* CasGeoMakeElement(const void* carrier, const void* parameter, const void* resolution);
// The part of a sto, trace or element expression: sto 0 its expression, 1 its name; trace and
// element their argument i of the argument sequence (a single argument is argument 0). Null
// outside.
void* CasGeoPart(const void* cas, int32_t i);
// The argument of a trace or element expression as it stands (the sequence or the single value).
void* CasGeoArguments(const void* cas);
// The argument of any function call as it stands; null for a value that is no call.
void* CasGeoCallArguments(const void* cas);
// The UTF-8 name of an identifier into buffer (capacity bytes with its zero): its length, or −1
// when cas is no identifier or the name does not fit.
int32_t CasGeoNameOf(const void* cas, char* buffer, uint32_t capacity);
// The identifiers an expression uses, in the library's order, as a list.
void* CasGeoIdentifiersOf(const void* cas);
// The identifiers a trace definition traces (sto(trace(a), n) or trace(a)): a itself when it is
// an identifier, else the identifiers among its elements; an empty list for any other value.
void* CasGeoTracedNames(const void* definition);
// The index of the first sto(e, n) of the list whose identifier n has exactly that UTF-8 name; −1.
int32_t CasGeoFindAssignment(const void* definitions, const char* name);
// expression with every occurrence of the identifier from replaced by to.
void* CasGeoSubstitute(const void* expression, const void* from, const void* to);

// ---- Evaluation ----
// The protected evaluation at that level in the core's CAS context (approximate: numerically):
// 0 with *out a new copy, else the error code (24 for a library error, 65 after the ON key).
uint8_t CasGeoEvaluate(const void* cas, int32_t level, bool approximate, void** out);
// The CAS context's input and output histories replaced by the elements of the lists (null: that
// history is left as it is).
bool CasGeoSetHistories(const void* inputs, const void* outputs);
// The library's plot x-range, which its function plots sample over.
bool CasGeoSetPlotXRange(double xMin, double xMax);
// The CAS variables named G and one letter (GA-GZ, Ga-Gz) removed from the context → how many.
int32_t CasGeoRemoveShortNames();
// The CAS library's text-output stream that goes to the Terminal, made once for the program.
bool CasTextOutput();

// ---- Points ----
// The point x + y·i: with direct the complex of the two doubles; otherwise each coordinate first
// becomes the library's exact approximation within tolerance (a rational), and the point is the
// sum of the exact x and the product of the exact y and i.
void* CasGeoMakePoint(double x, double y, double tolerance, bool direct);
// The display attributes of a plot command's argument list: [0] with fewer than two arguments;
// otherwise from the second (its last element when it is a non-empty list): an integer is the
// single attribute, an expression gives its arguments (or its single argument).
void* CasGeoPlotAttributes(const void* arguments);
// The text of a CAS string, else the printout (MemFree it); null when printing fails.
char16_t* CasGeoText(const void* cas);

// ---- Between the calculator and the CAS ----
// The calculator value of a CAS value, a plot object by its position (a point 4 + 6i), count 0;
// the constant error 24 when it has none.
CalcValue* CasGeoToObject(const void* cas);
// The CAS value of a calculator value; null when it has none.
void* CasGeoFromObject(const CalcValue* value);
// A type-14 value holding a copy (count 0), as the value streams archive it; the constant error
// 38 without memory.
CalcValue* CasGeoWrap(const void* cas);
// A copy of a type-14 value's expression; null for any other value.
void* CasGeoUnwrap(const CalcValue* value);

// ---- The Geometry app's names in CAS expressions ----
// The app's answer for an identifier the CAS evaluates: a new copy of the object's value, or null
// when it has none of that name. Asked before the calculator's other names.
using CasGeoNameReader = void* (*)(const char* name);
void CasGeoInstallNameReader(CasGeoNameReader reader);
CasGeoNameReader CasGeoCurrentNameReader();

// ---- Plot objects as drawable pieces ----
// What the Plot view draws of a figure's value: the library's plot objects reduced to neutral
// pieces with their coordinates as doubles, so the drawing needs no library type.
enum class CasGeoPieceKind : int32_t { Point, Points, Circle, Pixon, Legend, Slider, Bitmap };
// The most columns and rows of a bitmap the walk visits.
constexpr int32_t CAS_GEO_BITMAP_LIMIT = 2048;
struct CasGeoPiece {
  CasGeoPieceKind kind = CasGeoPieceKind::Point;
  int32_t subtype = 0;        // Points: the vector's subtype (6 line, 7 vector, 9 half-line)
  uint32_t attribute = 0;     // the display attribute word
  bool hiddenName = false;    // a big attribute always hides the name
  bool curve = false;         // Points: the discretised list of a curve
  std::vector<double> xy;     // Point, Points: x0, y0, x1, y1 …; Circle: centre; Pixon, Legend: position
  double radius = 0;          // Circle: radius, direction of the diameter, angles a1 ≤ a2 when an arc
  double direction = 0, a1 = 0, a2 = 0;
  bool arc = false, arrow = false;
  int32_t colour = 0;         // Pixon, Legend
  std::string name;           // the object's name (UTF-8); Legend, Slider: the text
  // Points of a curve whose data vector asks for its equation (5 elements or more, the fifth not
  // 0): the equation the library prints from the real and imaginary parts of its expression.
  std::string equation;
  // Bitmap: xy is x0, y0 and, when window is set, xmin, xmax, ymin, ymax, columns, rows; each row's
  // bits, least significant (column 0) first.
  bool window = false;
  std::vector<std::vector<bool>> rows;
};
// Deepest nesting of vectors and animations the walk enters; below it objects are skipped.
constexpr int32_t CAS_GEO_WALK_DEPTH = 64;
// Every drawable piece of a plot value handed to sink in drawing order; an animation gives its
// frame paintCount modulo its length. false for a value that gives none.
using CasGeoPieceSink = void (*)(const CasGeoPiece& piece, void* context);
bool CasGeoWalk(const void* value, uint32_t paintCount, CasGeoPieceSink sink, void* context);
// A plot option a value carries: an equation whose left side is one of the library's option
// keywords (its number) or legend, with its right side in every form the options read.
constexpr int32_t CAS_GEO_OPTION_LEGEND = -1;
struct CasGeoPlotOption {
  int32_t option = 0;
  bool hasDouble = false;  // the right side evaluated numerically
  double value = 0;
  bool hasInterval = false;  // an interval a..b
  double a = 0, b = 0;
  bool hasInteger = false;
  int32_t integer = 0;
  std::string text;                // a string itself, anything else printed
  std::vector<std::string> texts;  // a vector's elements, each so
};
// Every plot option of a value (vectors entered element by element, to the walk's depth) handed to
// sink in order. false for a value that carries none.
using CasGeoOptionSink = void (*)(const CasGeoPlotOption& option, void* context);
bool CasGeoPlotOptions(const void* value, CasGeoOptionSink sink, void* context);
// The library's ticks between min and max: their values and their labels as its printer writes them.
bool CasGeoTicks(double min, double max, std::vector<double>* values, std::vector<std::string>* labels);
// The library's calculator mode (38 on this calculator's CAS) and its syntax mode; the setter
// answers the mode it replaced (−1 off the CAS thread).
int32_t CasGeoCalcMode();
int32_t CasGeoSetSyntaxMode(int32_t mode);

// ---- What the Plot view's drag needs ----
void* CasGeoCopy(const void* cas);
void* CasGeoDouble(double x);
// true with the parts of a number (a real has imaginary part 0) once evaluated numerically.
bool CasGeoComplexOf(const void* cas, double* re, double* im);
// A parameter object (a slider, or a calculation's expression and result).
bool CasGeoIsSlider(const void* cas);
void* CasGeoMakeParameter(const void* expression, const void* result);
// The function of a symbolic expression (a CAS function value), null for any other value; whether a
// function value has that name.
void* CasGeoFunctionOf(const void* cas);
bool CasGeoIsFunctionNamed(const void* function, const char* name);
// A point(…) or element(…) expression: a figure the cursor can drag.
bool CasGeoIsDraggable(const void* expression);
// point(p) unevaluated.
void* CasGeoMakePointCall(const void* point);
// true with the ends of an interval a..b.
bool CasGeoIntervalOf(const void* cas, double* a, double* b);
// The library's parameter of the point on a curve (its projection); null when it has none.
void* CasGeoProjection(const void* curve, const void* point);
// The library's bounding box of plot objects; false when they give none.
bool CasGeoBoundingBox(const void* values, double* xMin, double* xMax, double* yMin, double* yMax);
// The library's nearest-object search: the indexes of the elements of values within tolerance of
// the point x + y·i, in its order.
std::vector<int32_t> CasGeoNearest(const void* values, double x, double y, double tolerance);

// ---- What the construction entry needs ----
// text parsed, not evaluated, with the CAS syntax mode 0 around the parse; null when it does not
// parse.
void* CasGeoParse(const char16_t* text);
// function(arguments…) unevaluated, the function by its name in the library (one argument as
// itself, more as a sequence); null for a name that is no function there.
void* CasGeoApply(const char* function, int32_t count, const void* const* arguments);
// The expression with the display option `display = attribute` (or `display = value`) appended
// to its arguments.
void* CasGeoWithAttribute(const void* expression, int32_t attribute);
void* CasGeoWithDisplay(const void* expression, const void* value);
// The call with its display options (display = a, color = a) removed; *attribute the last one's
// integer value, else 0 (*found false). Null for a value that is no call.
void* CasGeoWithoutDisplay(const void* expression, int32_t* attribute, bool* found = nullptr);
// The integer of that unsigned word with that subtype (a display word handed to a plot command).
void* CasGeoDisplayWord(uint32_t word, int32_t subtype);
// A CAS string; the undefined value.
bool CasGeoIsString(const void* cas);
bool CasGeoIsUndef(const void* cas);
// a − b unevaluated.
void* CasGeoDifference(const void* a, const void* b);
// The name of the function of a symbolic expression ("segment" of segment(A,B)); empty otherwise.
std::string CasGeoFunctionName(const void* cas);
// What a figure's value is, its plot wrapper removed: a point, a group of points (segment: 2,
// polygon: more; closed when its last point is its first), a line, a vector, a half-line, a circle,
// a curve, or anything else.
enum class CasGeoShape : int32_t { Other = 0, Point, Group, Line, Vector, HalfLine, Circle, Curve };
struct CasGeoShapeInfo {
  CasGeoShape shape = CasGeoShape::Other;
  int32_t points = 0;  // Group: its points, the closing repeat not counted
  bool closed = false;
};
CasGeoShapeInfo CasGeoShapeOf(const void* value);
// The coordinates of a point value (its plot wrapper removed) once evaluated numerically.
bool CasGeoPointCoordinates(const void* value, double* x, double* y);

// ---- What the text of a geometric value needs ----
// The library's own size measure of a value, counted up to limit (limit + 1 past it).
uint32_t CasGeoSizeMeasure(const void* cas, uint32_t limit);
// The content of a point object pnt(content, …); null for any other value.
void* CasGeoPointContent(const void* cas);
// The subtype of a vector; −1 for any other value.
int32_t CasGeoVectorSubtype(const void* cas);
// A parametric curve(…) given by more than three parameters: its expression, parameter, lower and
// upper bounds (out[0 … 3], each the caller's). false otherwise.
bool CasGeoCurveParts(const void* content, void* out[4]);
// A circle(…) split by the library into its centre and radius (the caller's); false when it
// cannot be.
bool CasGeoCircleParts(const void* content, void** centre, void** radius);
// A number's real and imaginary parts as the library gives them (exact where the number is);
// false for a value that is no number.
bool CasGeoNumberParts(const void* cas, void** re, void** im);
// The equation of a line value, as the library derives it; null when it has none.
void* CasGeoEquationOf(const void* line);
// The library prints complex numbers (its complex mode is on).
bool CasGeoShowsComplex();
