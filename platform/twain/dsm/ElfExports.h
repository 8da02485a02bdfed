// Looks into a shared object's dynamic symbol table without loading it, so
// that the manager can tell a data source from the other libraries that lie
// in the source folders without running any of their code.
#pragma once

#include <string>

namespace plat::twain {

// True when the file is a native ELF shared object that defines and exports
// the function `name`. False for anything else: unreadable, not ELF, another
// class or machine, no dynamic symbol table, or the name absent or undefined.
bool ElfExportsFunction(const std::string& path, const char* name);

}  // namespace plat::twain
