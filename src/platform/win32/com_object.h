// The reference count every COM-style object of the platform layer shares: an object starts with
// one reference (or none, for objects its owner hands out later), a Release past zero does
// nothing, and the last Release calls LastRelease, which deletes the object unless the class has
// something else to do then.
#pragma once

#include <initializer_list>

#include "platform/win32/com.h"

template <class Interface> class ZdComObject : public Interface {
  public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        if (refs_ == 0) return 0;
        ULONG left = --refs_;
        if (left == 0) LastRelease();
        return left;
    }

  protected:
    explicit ZdComObject(ULONG refs = 1) : refs_(refs) {}

    // What the last Release does.
    virtual void LastRelease() { delete this; }

    ULONG References() const { return refs_; }

    // QueryInterface for an object reached through one interface pointer: IUnknown and each of
    // `iids` give this object (with a reference added), anything else E_NOINTERFACE.
    HRESULT QueryThis(REFIID riid, void** object, std::initializer_list<const IID*> iids) {
        if (!object) return E_POINTER;
        bool offered = riid == IID_IUnknown;
        for (const IID* iid : iids) offered = offered || riid == *iid;
        if (!offered) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

  private:
    ULONG refs_;
};
