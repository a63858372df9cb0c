// The Num Setup copy of the four apps whose numeric view's variable has a plot range: the start
// and step it proposes, the text of its confirmation and the copy into the numeric settings.
#include "apps/framework/equationtemplate.h"

#include "apps/framework/plotsetup.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "numbers/errorobject.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"

namespace {

constexpr uint32_t TEXT_NUM_START = 293;  // "Num Start"
constexpr uint32_t TEXT_NUM_STEP = 296;   // "Num Step"
constexpr uint32_t FUNCTION_PLOT_COLUMNS = 318;
constexpr uint32_t NUM_TYPE_AFTER_START = 20;  // words: start, step, zoom, the undo pair

// Word indices: the start's source, the step's source (0 = the app's own rule) and NumStart.
struct NumSetupSource {
  uint32_t appIndex;
  uint32_t startWord;
  uint32_t stepWord;
  uint32_t numStartWord;
};

constexpr NumSetupSource kSources[] = {
    {0, PLOT_XMIN, 0, 86},  // Xmin, (Xmax - Xmin) / 318
    {5, 86, 94, 98},        // Tmin, Tstep
    {6, 66, 74, 78},        // θmin, θstep
    {7, 108, 0, 132},       // Nmin, 1
};

const NumSetupSource* SourceOf(const CAppInstance* instance) {
  for (const NumSetupSource& s : kSources)
    if (instance && instance->header.appIndex == s.appIndex) return &s;
  return nullptr;
}

// A real's text as the numeric views write it; appended to out.
void AppendReal(std::u16string* out, const BcdReal& x) {
  CalcValue* v = BcdToObject(&x, 0, 1);
  if (ValueIsError(v)) return;
  char16_t* text = ValueToShortText(v);
  ValueDestroyIfUnused(v);
  if (text) out->append(text);
  MemFree(text);
}

}  // namespace

bool NumSetupCopyValues(CAppInstance* instance, BcdReal* start, BcdReal* step) {
  const NumSetupSource* source = SourceOf(instance);
  const void* state = source ? CAppInstance::State(instance) : nullptr;
  if (!state) return false;
  *start = StateReal(state, source->startWord);
  if (source->appIndex == 0) {
    BcdReal xmax = StateReal(state, PLOT_XMAX);
    BcdReal width{}, columns{};
    BcdSubRound(&xmax, start, &width);
    IntToBcd(FUNCTION_PLOT_COLUMNS, &columns);
    BcdDivRound(&width, &columns, step);
  } else if (source->stepWord) {
    *step = StateReal(state, source->stepWord);
  } else {
    IntToBcd(1, step);
  }
  return true;
}

std::u16string NumSetupCopyText(CAppInstance* instance) {
  BcdReal start{}, step{};
  if (!NumSetupCopyValues(instance, &start, &step)) return std::u16string();
  std::u16string text;
  // A space between a label and its value, so that neither runs into the other.
  if (const char16_t* label = GetLangString(TEXT_NUM_START)) text = std::u16string(label) + u' ';
  AppendReal(&text, start);
  text.push_back(u'\n');
  if (const char16_t* label = GetLangString(TEXT_NUM_STEP)) text += std::u16string(label) + u' ';
  AppendReal(&text, step);
  return text;
}

bool NumSetupNumTypeWord(uint32_t appIndex, uint32_t* word) {
  for (const NumSetupSource& s : kSources)
    if (s.appIndex == appIndex) {
      *word = s.numStartWord + NUM_TYPE_AFTER_START;
      return true;
    }
  return false;
}

bool CopyNumSetupValues(CAppInstance* instance) {
  BcdReal start{}, step{};
  if (!NumSetupCopyValues(instance, &start, &step)) return false;
  void* state = CAppInstance::StateForWrite(instance);
  if (!state) return false;
  uint32_t numStart = SourceOf(instance)->numStartWord;
  SetStateReal(state, numStart, start);
  SetStateReal(state, numStart + 4, step);
  return true;
}
