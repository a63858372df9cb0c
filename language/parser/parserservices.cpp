/*
 * Keeps one copied services table; installing null empties it, so the fall-backs apply.
 */
#include "language/parser/parserservices.h"

namespace {

ParserServices gServices{};

}  // namespace

void SetParserServices(const ParserServices* services) { gServices = services ? *services : ParserServices{}; }

const ParserServices& CurrentParserServices() { return gServices; }
