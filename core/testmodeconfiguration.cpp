/*
 * Keeps the exam configurations as one growable array of records in the core object and mirrors it
 * to a record file. Loading empties the array and appends one entry per decoded record; saving
 * encodes the entries back in index order. The form functions hold an index rather than a pointer
 * and look the record up through GetExamConfig on each call, because appending, deleting or
 * loading can move or free the array. Form edits go into the record first, then the whole list is
 * written, and functions that change the selection or reset a record reload the form's fields
 * last.
 */
#include "core/testmodeconfiguration.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/filestore.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "numbers/vars.h"
#include "ui/tree/treeitem.h"

// The minutes must stay in ascending order, since ExamTimeoutChoiceFor takes the first entry that
// is large enough. The form stores a position in this table, not the minutes.
const ExamTimeoutChoice EXAM_TIMEOUT_CHOICES[EXAM_TIMEOUT_CHOICE_COUNT] = {
    {u"15 Minutes", 15}, {u"30 Minutes", 30}, {u"1 Hour", 60},   {u"2 Hours", 120}, {u"3 Hours", 180},
    {u"4 Hours", 240},   {u"5 Hours", 300},   {u"6 Hours", 360}, {u"8 Hours", 480},
};

// Indexed by ExamAngleChoice, so the order must match that enum.
const char16_t* const EXAM_ANGLE_CHOICE_LABELS[EXAM_ANGLE_CHOICE_COUNT] = {u"No change", u"Radians", u"Degrees"};

// ---- ExamConfig ----

void ExamConfig::SetName(ExamConfig* config, const char16_t* name) {
  // The whole field is cleared first, so a shorter name leaves no units of a longer earlier one
  // behind its terminator.
  std::memset(config->name, 0, sizeof config->name);
  WideCopyN(config->name, name, EXAM_NAME_UNITS);
  // A name that fills the field loses its last unit to the terminator.
  config->name[EXAM_NAME_UNITS - 1] = 0;
}

ExamConfig* ExamConfig::SetWord(ExamConfig* config, uint32_t value) {
  // Only the low 16 bits are kept.
  config->duration = static_cast<uint16_t>(value);
  return config;
}

void InitExamConfig(ExamConfig* config, const char16_t* name) {
  std::memset(config, 0, sizeof *config);
  ExamConfig::SetName(config, name);
}

void ExamConfigSetPassword(ExamConfig* config, const char16_t* text) {
  std::memset(config->password, 0, sizeof config->password);
  WideCopyN(config->password, text, EXAM_PASSWORD_ENTRY_MAX + 1);
}

// ---- The list ----

ExamConfig* GetExamConfig(CalcState* core, int32_t index) {
  // The pointer returned below points into the array itself and is good only until the next
  // append, delete or load.
  if (!core || index < 0 || index >= core->examConfigCount) return nullptr;
  return &core->examConfigs[index];
}

int32_t FindExamConfigIndex(const char16_t* name) {
  CalcState* core = gCalcState;
  if (!core || !name) return -1;
  for (int32_t i = 0; i < core->examConfigCount; ++i) {
    const char16_t* stored = core->examConfigs[i].name;
    size_t k = 0;
    while (k < EXAM_NAME_UNITS && stored[k] == name[k] && stored[k]) ++k;
    // The loop stops at the first difference or at the stored terminator, so equal units here mean
    // both texts ended together. "Ab" against "Abc" stops at k = 2 with 0 against 'c' and does not
    // match. With duplicate names the lowest index wins.
    if (k < EXAM_NAME_UNITS && stored[k] == name[k]) return i;
  }
  return -1;
}

ExamConfig* FindExamConfigByName(const char16_t* name) { return GetExamConfig(gCalcState, FindExamConfigIndex(name)); }

void DeleteExamConfig(CalcState* core, int32_t index) {
  if (!GetExamConfig(core, index)) return;
  int32_t after = core->examConfigCount - index - 1;
  // Source and destination overlap, hence memmove. With 5 entries and index 1, 5 - 1 - 1 = 3
  // records move down by one.
  if (after > 0) std::memmove(&core->examConfigs[index], &core->examConfigs[index + 1], after * sizeof(ExamConfig));
  // The block is not shrunk on a delete; it is released only with the last entry, and the null
  // pointer lets the next append start afresh.
  if (--core->examConfigCount == 0) {
    MemFree(core->examConfigs);
    core->examConfigs = nullptr;
  }
}

// config must not refer to an entry of the list itself: the array may be moved before the copy is
// made, leaving such a reference dangling.
ExamConfig* AppendExamConfig(CalcState* core, const ExamConfig& config) {
  auto* grown = static_cast<ExamConfig*>(MemRealloc(core->examConfigs, (core->examConfigCount + 1) * sizeof(ExamConfig)));
  if (!grown) return nullptr;
  core->examConfigs = grown;
  grown[core->examConfigCount] = config;
  return &grown[core->examConfigCount++];
}

namespace {

// Deleting from the end means no records have to be moved, and the last delete frees the array.
void DeleteAllExamConfigs(CalcState* core) {
  while (core->examConfigCount > 0) DeleteExamConfig(core, core->examConfigCount - 1);
}

int ExamConfigConsumer(uint32_t byteCount, void* buffer, uint32_t, void* context) {
  auto* core = static_cast<CalcState*>(context);
  // Only 216-byte records are configurations; anything else is passed over.
  if (buffer && byteCount == EXAM_CONFIG_BYTES) {
    ExamConfig config;
    DecodeExamConfig(static_cast<const uint8_t*>(buffer), &config);
    AppendExamConfig(core, config);
  }
  // The consumer owns the buffer it is handed, so it is freed for skipped records too.
  MemFree(buffer);
  return 1;
}

struct SaveContext {
  CalcState* core;
  // The producer hands out a pointer to this buffer, so it has to outlive the call; each record
  // overwrites the one before.
  uint8_t image[EXAM_CONFIG_BYTES];
};

int ExamConfigProducer(uint32_t* length, void** data, uint32_t index, void* context) {
  auto* save = static_cast<SaveContext*>(context);
  const ExamConfig* config = GetExamConfig(save->core, static_cast<int32_t>(index));
  if (!config) return 0;
  EncodeExamConfig(*config, save->image);
  *length = EXAM_CONFIG_BYTES;
  *data = save->image;
  return 1;
}

}  // namespace

void LoadExamConfigurations() {
  CalcState* core = gCalcState;
  if (!core) return;
  DeleteAllExamConfigs(core);
  ReadRecordFile(FILE_EXAM_CONFIGS, EXAM_CONFIGS_FILE, nullptr, 0, core, ExamConfigConsumer);
  // Still empty means that no record was appended, so the default entry is needed.
  if (core->examConfigCount > 0) return;
  ExamConfig config;
  InitExamConfig(&config, GetLangString(LangTextId(0, TEXT_DEFAULT_EXAM)));
  if (AppendExamConfig(core, config)) SaveExamConfigurations();
}

int32_t SaveExamConfigurations() {
  CalcState* core = gCalcState;
  if (!core) return -1;
  SaveContext save{core, {}};
  return WriteRecordFile(FILE_EXAM_CONFIGS, EXAM_CONFIGS_FILE, nullptr, 0, &save, ExamConfigProducer);
}

void UpdateExamConfigurations(CalcState* core) {
  // Loading works on gCalcState, so a request for another core is ignored.
  if (core && core == gCalcState) LoadExamConfigurations();
}

// ---- Form choices ----

int32_t ExamTimeoutChoiceFor(uint16_t duration) {
  for (int32_t i = 0; i < EXAM_TIMEOUT_CHOICE_COUNT; ++i)
    if (EXAM_TIMEOUT_CHOICES[i].minutes >= duration) return i;
  return EXAM_TIMEOUT_CHOICE_COUNT - 1;
}

uint8_t ExamAngleOptions(uint8_t options, int32_t choice) {
  // Both angle bits go first, so a switch from radians to degrees cannot leave both set; any other
  // choice leaves both clear.
  options &= static_cast<uint8_t>(~EXAM_OPTION_ANGLE_MASK);
  if (choice == EXAM_ANGLE_RADIANS) options |= EXAM_OPTION_RADIANS;
  if (choice == EXAM_ANGLE_DEGREES) options |= EXAM_OPTION_DEGREES;
  return options;
}

int32_t ExamAngleChoiceOf(uint8_t options) {
  // Radians wins should both bits be set.
  if (options & EXAM_OPTION_RADIANS) return EXAM_ANGLE_RADIANS;
  if (options & EXAM_OPTION_DEGREES) return EXAM_ANGLE_DEGREES;
  return EXAM_ANGLE_NO_CHANGE;
}

// ---- The configuration form ----

ExamConfig* ExamConfigForm::Current(const ExamConfigForm* form) {
  return form ? GetExamConfig(gCalcState, form->configuration) : nullptr;
}

ExamConfig* ExamConfigForm::Edited(const ExamConfigForm* form) { return Current(form); }

void ExamConfigForm::Load(ExamConfigForm* form) {
  const ExamConfig* config = Current(form);
  if (!config) return;
  form->erase = (config->options & EXAM_OPTION_ERASE) ? 1 : 0;
  form->blink = (config->options & EXAM_OPTION_BLINK) ? 1 : 0;
  // The form may show a rounded duration; the record keeps its own value until the timeout field
  // is applied.
  form->timeout = ExamTimeoutChoiceFor(config->duration);
  form->angle = ExamAngleChoiceOf(config->options);
  std::memset(form->password, 0, sizeof form->password);
  WideCopyN(form->password, config->password, EXAM_PASSWORD_ENTRY_MAX + 1);
}

void ExamConfigForm::Apply(ExamConfigForm* form, int32_t field) {
  ExamConfig* config = Edited(form);
  if (!config) return;
  switch (field) {
    case EXAM_FIELD_TIMEOUT:
      if (form->timeout >= 0 && form->timeout < EXAM_TIMEOUT_CHOICE_COUNT)
        ExamConfig::SetWord(config, EXAM_TIMEOUT_CHOICES[form->timeout].minutes);
      break;
    case EXAM_FIELD_ANGLE:
      config->options = ExamAngleOptions(config->options, form->angle);
      break;
    case EXAM_FIELD_CONFIGURATION:
      Load(form);  // another configuration chosen: the other fields show it
      break;
    default:
      break;
  }
}

void ExamConfigForm::Change(ExamConfigForm* form, int32_t field) {
  ExamConfig* config = Edited(form);
  if (!config) return;
  switch (field) {
    case EXAM_FIELD_ERASE:
      config->options = static_cast<uint8_t>((config->options & ~EXAM_OPTION_ERASE) | (form->erase ? EXAM_OPTION_ERASE : 0));
      break;
    case EXAM_FIELD_BLINK:
      config->options = static_cast<uint8_t>((config->options & ~EXAM_OPTION_BLINK) | (form->blink ? EXAM_OPTION_BLINK : 0));
      break;
    case EXAM_FIELD_PASSWORD:
      // Terminates the form's buffer before it is read as text.
      form->password[EXAM_PASSWORD_ENTRY_MAX] = 0;
      ExamConfigSetPassword(config, form->password);
      break;
    default:
      Apply(form, field);
      break;
  }
  // Reached for every field, even when only the selection changed.
  SaveExamConfigurations();
}

int32_t ExamConfigNewName(ExamConfigForm* form, const char16_t* name, int32_t accepted) {
  if (!accepted) return 1;
  if (!name || name[0] == 0 || name[0] == u' ') return 0;
  if (!IsValidVariableName(name)) {
    if (Startup().showTextMessageBox) Startup().showTextMessageBox(GetLangString(LangTextId(0, TEXT_ERROR_INVALID_INPUT)));
    return 0;
  }
  CalcState* core = gCalcState;
  const ExamConfig* edited = ExamConfigForm::Edited(form);
  if (!core || !edited) return 1;
  // The copy also keeps the settings usable after AppendExamConfig, when edited may point to freed
  // memory.
  ExamConfig settings = *edited;  // the list may move when it grows
  ExamConfig* target = FindExamConfigByName(name);
  if (!target) {
    ExamConfig fresh;
    InitExamConfig(&fresh, name);
    target = AppendExamConfig(core, fresh);
    if (!target) return 1;
  }
  // Everything but the name is copied, so an existing configuration of that name has its settings
  // replaced.
  std::memcpy(target->bitmap, settings.bitmap, sizeof settings.bitmap);
  std::memcpy(target->password, settings.password, sizeof settings.password);
  target->duration = settings.duration;
  target->options = settings.options;
  form->configuration = core->examConfigCount - 1;
  SaveExamConfigurations();
  ExamConfigForm::Load(form);
  return 1;
}

void ExamConfigResetDefault(ExamConfigForm* form, int32_t accepted) {
  if (!accepted || !form || form->configuration != 0) return;
  ExamConfig* config = ExamConfigForm::Current(form);
  if (!config) return;
  // The name is left as it is.
  std::memset(config->bitmap, 0, sizeof config->bitmap);
  std::memset(config->password, 0, sizeof config->password);
  ExamConfig::SetWord(config, 0);
  config->options = 0;
  SaveExamConfigurations();
  ExamConfigForm::Load(form);
}

void ExamConfigDelete(ExamConfigForm* form, int32_t accepted) {
  if (!accepted || !form || form->configuration == 0 || !ExamConfigForm::Current(form)) return;
  CalcState* core = gCalcState;
  DeleteExamConfig(core, form->configuration);
  // Entry 0 is never deleted, so the count is at least 1 here. Deleting index 2 of 3 selects index
  // 1; deleting index 1 of 3 keeps index 1, now the former entry 2.
  if (form->configuration >= core->examConfigCount) form->configuration = core->examConfigCount - 1;
  SaveExamConfigurations();
  ExamConfigForm::Load(form);
}

namespace {

// Only the record's fields and inline flag readers are used here: the core does not link the
// window system.
void StoreFeatureStates(const TreeItem* item, uint32_t* bitmap) {
  if (item->id >= 0 && static_cast<uint32_t>(item->id) < EXAM_FEATURE_BITS && TreeItem::HasCheckBox(item)) {
    // Id 37 is bit 5 of word 1. The sign test above has to come before the cast, which would turn
    // a negative id into a large number.
    uint32_t mask = 1u << (item->id % 32);
    int32_t state = TreeItem::CheckState(item);
    if (state == TREE_CHECKED) bitmap[item->id / 32] |= mask;
    if (state == TREE_UNCHECKED) bitmap[item->id / 32] &= ~mask;
  }
  // Children are visited even when the item itself stores nothing, so features below a group are
  // reached.
  for (const TreeItem* child = item->firstChild; child; child = child->nextSibling) StoreFeatureStates(child, bitmap);
}

}  // namespace

void ExamConfigSave(const ExamConfigForm* form, const TreeItem* root) {
  ExamConfig* config = ExamConfigForm::Edited(form);
  // Without a configuration or a tree no bits change, but the list is still saved and the screen
  // closed.
  if (config && root) StoreFeatureStates(root, config->bitmap);
  SaveExamConfigurations();
  if (Links().closeExamConfigTree) Links().closeExamConfigTree();
}
