// Hand-edited exports of the device key, and what the registry editor's
// importer makes of each (read off Wine's reg import): show --reg must read
// them the same, and under Wine the tests import them to hold it so.
#pragma once

#define TQ_DEVICE_SECTION "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]"

struct RegCase {
  const char* name;
  const char* text;
  const char* values;  // name=value, in the key's order, a blank after each
  const char* note;    // what show --reg says of a line it skips, or nullptr
};

inline const RegCase kImporterCases[] = {
    {"cr_only_line_ends", "REGEDIT4\r\r" TQ_DEVICE_SECTION "\r\"Memsize\"=dword:00000002\r\"Membase\"=dword:d0000000\r\r",
     "Memsize=2 Membase=3489660928 ", nullptr},
    {"a_key_given_twice",
     "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n\"Memsize\"=dword:00000002\r\n\r\n" TQ_DEVICE_SECTION
     "\r\n\"Membase\"=dword:d0000000\r\n\"Memsize\"=dword:00000003\r\n\r\n",
     "Membase=3489660928 Memsize=3 ", nullptr},
    {"a_key_deleted_then_made_again",
     "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n\"Memsize\"=dword:00000002\r\n\r\n"
     "[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]\r\n\r\n" TQ_DEVICE_SECTION
     "\r\n\"Membase\"=dword:d0000000\r\n\r\n",
     "Membase=3489660928 ", "deletes the key, and the values before it with it"},
    {"an_indented_value", "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n  \"Memsize\"=dword:00000002\r\n\r\n", "Memsize=2 ",
     nullptr},
    {"a_comment_after_a_dword",
     "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n\"Memsize\"=dword:00000002 ; two megs\r\n\r\n", "Memsize=2 ", nullptr},
    {"a_hash_comment", "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n# comment\r\n\"Memsize\"=dword:00000002\r\n\r\n",
     "Memsize=2 ", nullptr},
    {"a_key_path_ending_in_a_backslash",
     "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0\\]\r\n"
     "\"Memsize\"=dword:00000002\r\n\r\n",
     "Memsize=2 ", nullptr},
    {"text_after_a_closing_quote",
     "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n\"Monitortype\"=\"Vga\" junk\r\n\"Memsize\"=dword:00000002\r\n\r\n",
     "Memsize=2 ", "line 4: text after a value's closing quote"},
    {"a_short_dword", "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n\"Memsize\"=dword:000\r\n\r\n", "Memsize=0 ", nullptr},
    {"an_empty_byte",
     "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n\"Crttiming\"=hex:20,,03\r\n\"Memsize\"=dword:00000002\r\n\r\n",
     "Memsize=2 ", "line 4: hex bytes that do not read"},
    {"a_type_past_32_bits",
     "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n\"Memsize\"=hex(100000004):02,00,00,00\r\n\"Membase\"=dword:d0000000\r\n\r\n",
     "Membase=3489660928 ", "a value type that is no 32-bit hex number"},
    {"a_dword_that_does_not_read",
     "REGEDIT4\r\n\r\n" TQ_DEVICE_SECTION "\r\n\"Memsize\"=dword:zz\r\n\"Membase\"=dword:d0000000\r\n\r\n",
     "Membase=3489660928 ", "line 4: a dword that is not 8 hex digits"},
};
