// Modules and their resource tables: lookup of dialog templates, menus, bitmaps, icons and
// strings by id or name.
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/win32/handle_table.h"
#include "platform/win32/resources.h"

namespace {

// Keeps its own handle so that GetModuleHandle can return it while walking the table, which hands
// out only Module pointers.
struct Module {
    HINSTANCE handle;
    std::string name;
    const ZdResources* resources;
};

// `program` is what a null module means in every lookup; it stays null until the first
// registration.
struct ModuleState {
    ZdHandleTable<Module> modules{ZD_HANDLE_MODULE};
    HINSTANCE program = nullptr;
};

// A function-local static, so the table is built on its first use, whenever a module registers.
ModuleState& Modules() {
    static ModuleState state;
    return state;
}

// The resource tables of a module (the program's own for null).
const ZdResources* ResourcesOf(HINSTANCE module) {
    if (!module) module = Modules().program;
    Module* m = Modules().modules.Find(module);
    return m ? m->resources : nullptr;
}

// A linear scan: with duplicate ids, the first entry in the table wins.
template <class T> const T* FindById(std::span<const T> table, int id) {
    for (const T& entry : table)
        if (entry.id == id) return &entry;
    return nullptr;
}

// A bitmap or icon by id or by name.
const ZdImageResource* FindImage(std::span<const ZdImageResource> table, LPCSTR name) {
    // An id (MAKEINTRESOURCE or "#id") matches only by id, so "#12" finds id 12 and never an entry
    // named "#12". Any other string matches names case-insensitively, and entries without a name
    // are skipped.
    int id = ZdResourceId(name);
    for (const ZdImageResource& image : table) {
        if (id >= 0 ? image.id == id : (image.name && name && strcasecmp(image.name, name) == 0))
            return &image;
    }
    return nullptr;
}

} // namespace

int ZdResourceId(LPCSTR name) {
    // A pointer value below 0x10000 is an id, not a string: MAKEINTRESOURCE(5) gives 5.
    if (IS_INTRESOURCE(name)) return (int)(ULONG_PTR)name;
    if (name && name[0] == '#') {
        char* end = nullptr;
        long id = strtol(name + 1, &end, 10);
        // "#12" gives 12; "#", "#12x", "#-1" and "#70000" fall through to -1.
        if (end != name + 1 && *end == 0 && id >= 0 && id <= 0xFFFF) return (int)id;
    }
    return -1;
}

HINSTANCE ZdRegisterModule(LPCSTR name, const ZdResources* resources) {
    auto module = std::make_unique<Module>();
    module->name = name ? name : "";
    module->resources = resources;
    Module* record = module.get();
    // The handle exists only once the table has taken the record, so it is filled in afterwards.
    HINSTANCE handle = (HINSTANCE)Modules().modules.Add(std::move(module));
    record->handle = handle;
    if (!Modules().program) Modules().program = handle;
    return handle;
}

void ZdSetProgramModule(HINSTANCE module) {
    Modules().program = module;
}

HMODULE GetModuleHandle(LPCSTR name) {
    if (!name) return Modules().program;
    HINSTANCE found = nullptr;
    Modules().modules.ForEach([&](Module* m) {
        // `!found` keeps the first module registered under a name, compared case-insensitively.
        if (!found && strcasecmp(m->name.c_str(), name) == 0) found = m->handle;
    });
    return found;
}

const ZdDialogTemplate* ZdFindDialogTemplate(HINSTANCE module, LPCSTR name) {
    const ZdResources* r = ResourcesOf(module);
    int id = ZdResourceId(name);
    // Dialogs and menus are found by id alone, so a plain string name gives null.
    return r && id >= 0 ? FindById(r->dialogs, id) : nullptr;
}

const ZdMenuTemplate* ZdFindMenuTemplate(HINSTANCE module, LPCSTR name) {
    const ZdResources* r = ResourcesOf(module);
    int id = ZdResourceId(name);
    return r && id >= 0 ? FindById(r->menus, id) : nullptr;
}

const ZdImageResource* ZdFindBitmapResource(HINSTANCE module, LPCSTR name) {
    const ZdResources* r = ResourcesOf(module);
    return r ? FindImage(r->bitmaps, name) : nullptr;
}

const ZdImageResource* ZdFindIconResource(HINSTANCE module, LPCSTR name) {
    const ZdResources* r = ResourcesOf(module);
    return r ? FindImage(r->icons, name) : nullptr;
}

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size) {
    const ZdResources* r = ResourcesOf(module);
    const ZdStringResource* s = r ? FindById(r->strings, (int)id) : nullptr;
    // A null buffer or a size of zero or less returns 0 and writes nothing, even when the string
    // exists.
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!s || !s->text) return 0;
    int n = (int)strlen(s->text);
    // Truncates to fit the terminator: "Hello" with size 4 copies "Hel" and returns 3.
    if (n > size - 1) n = size - 1;
    memcpy(buffer, s->text, (size_t)n);
    buffer[n] = 0;
    return n;
}
