// The node-kind table of the serialized form: the reader of each kind code, entry 0 empty. A kind
// whose class is not built has no reader, and a stream holding it is refused.
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodebitmap.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodematrixediting.h"
#include "eqw/nodes/eqw5nodecasedefinition.h"
#include "eqw/nodes/eqw5nodetext.h"

const EqwNodeReader NODE_READERS[EQW_KIND_COUNT] = {
    nullptr,                  // 0 the parser's scratch node is never written
    CEqw5NodeLine::Read,      // 1
    CEqw5NodeText::Read,      // 2
    CEqw5NodeString::Read,    // 3
    CEqw5NodeQuote::Read,     // 4
    CEqw5NodeBackQuote::Read, // 5
    CEqw5NodeBracket::Read,   // 6
    CEqw5NodePower::Read,     // 7
    CEqw5NodeWhere::Read,     // 8
    CEqw5NodeFraction::Read,  // 9
    CEqw5NodeRoot::Read,      // 10
    CEqw5NodeIntegral::Read,  // 11
    CEqw5NodeSigma::Read,     // 12
    CEqw5NodeDerivative::Read,// 13
    CEqw5NodeAbs::Read,       // 14
    CEqw5NodePiecewise::Read, // 15
    CEqw5NodeMatrix::Read,    // 16
    CEqw5NodeMatrixEditing::Read, // 17
    CEqw5NodeLogb::Read,      // 18
    CEqw5NodeLimit::Read,     // 19
    CEqw5NodeBitmap::Read,    // 20
    CEqw5NodeDocument::Read,      // 21
    CEqw5NodeParagraph::Read,     // 22
    CEqw5NodeParagraphLine::Read, // 23
    CEqw5NodeFormattedText::Read, // 24
    CEqw5NodePowerText::Read,     // 25
    CEqw5NodeContainer::Read, // 26
    CEqw5NodeUnit::Read,      // 27
};
