#include "tool/lint/hidden_names.h"

#include "resdata/data_file.h"
#include "tool/lint/text_facts.h"

bool NamesSwallowedSection(const FileFacts& file, std::string_view text) {
  for (const Seen* swallowed = file.swallowed; swallowed; swallowed = swallowed->next) {
    if (EqualsIgnoreCase(TimingNameOf(swallowed->text), text)) return true;
  }
  return false;
}

std::string_view MeantSectionLetter(std::string_view header) {
  if (header.size() < 2 || header[0] != '[') return std::string_view();
  if (header[1] == 'm') return "M";
  if (header[1] == 't') return "T";
  return std::string_view();
}

const Diagnostic* HiddenByUnknownSection(const FileFacts& file, const Reporter& report, std::string_view text) {
  for (const Seen* section = file.unknownSections; section; section = section->next) {
    if (EqualsIgnoreCase(TimingNameOf(section->text), text)) return report.Find(RuleId::kUnknownSection, section->line);
  }
  return nullptr;
}

// The lines an unknown section's header takes out of the sections, as a note.
void NoteSectionLines(const Diagnostic* error, const Seen& section, Reporter& report) {
  if (section.cause == 0) return;
  report.Note(error, Location(section.line + 1, 1), NoteId::kSectionLinesIgnored, Message(), section.cause);
}

const Diagnostic* HiddenByEndMark(const FileFacts& file, const Reporter& report, std::string_view text) {
  for (const Seen* timing = file.timingsAfterEndMark; timing; timing = timing->next) {
    if (EqualsIgnoreCase(timing->text, text)) return report.Find(RuleId::kAfterEndMark, file.endMarkLine);
  }
  return nullptr;
}
