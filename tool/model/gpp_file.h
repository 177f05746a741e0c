// The commit's writes as a Group Policy Preferences file (Registry.xml) for
// a domain to deploy: the RegistrySettings collection, one Registry item a
// value, each an Update of the device key under HKEY_LOCAL_MACHINE in the
// commit's order, and Crttiming as REG_BINARY where a timing is chosen,
// else a Delete of it, as OK deletes it.
#pragma once

#include <string>

#include "tool/model/registry_file.h"

// The file, UTF-8 with CR LF line ends; `comments` (UTF-8, a line each) go
// into an XML comment at its top.
std::string MakeGppRegistryXml(const CommitExpectation& expected, const std::string& comments);
