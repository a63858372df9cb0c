// The firmware's own help store. Until its content is generated every topic has the 21 empty
// strings of a text block and no lists, so that the reader and the viewer work over it unchanged.
#include <array>

#include "ui/services/helpstore.h"

namespace {

constexpr int32_t STRINGS_PER_BLOCK = 3 * HELP_STRINGS_PER_LANGUAGE_KIND;
constexpr std::array<uint8_t, STRINGS_PER_BLOCK> EMPTY_BLOCK{};  // a 0 byte is an empty string

constexpr std::array<HelpTopic, HELP_TOPIC_COUNT> MakeTopics() {
  std::array<HelpTopic, HELP_TOPIC_COUNT> topics{};
  for (HelpTopic& t : topics) t.textBlock = EMPTY_BLOCK.data();
  return topics;
}

constexpr std::array<HelpTopic, HELP_TOPIC_COUNT> TOPICS = MakeTopics();
constexpr char16_t SUBSTITUTION[HELP_SUBSTITUTION_COUNT + 1] = u"etaoinsrhlc";

}  // namespace

extern const HelpStore FIRMWARE_HELP_STORE;
const HelpStore FIRMWARE_HELP_STORE{TOPICS.data(), HELP_TOPIC_COUNT, EMPTY_BLOCK.data(),
                                    EMPTY_BLOCK.data() + EMPTY_BLOCK.size(), SUBSTITUTION};
