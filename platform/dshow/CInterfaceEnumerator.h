/*
 * Walks a fixed list of interface pointers with a cursor. Changes to the source collection after
 * construction do not show here. Items are handed out with a reference of their own, so they may
 * outlive the enumerator.
 */
#pragma once

#include "platform/dshow/CUnknown.h"

#include <atomic>
#include <utility>
#include <vector>

// An enumerator over a snapshot of interface pointers (a filter's pins, a
// category's monikers), each held with a reference for the enumerator's life.
// EnumInterface is the IEnumXxx interface with Next/Skip/Reset/Clone over
// Item*; EnumIid is its identifier.
template <typename EnumInterface, typename Item, const IID& EnumIid>
class CInterfaceEnumerator final : public EnumInterface {
public:
    explicit CInterfaceEnumerator(std::vector<Item*> items, ULONG position = 0)
        : items_(std::move(items))
        , position_(position)
    {
        // These references are the enumerator's own; the caller still has to release any it held
        // on the items.
        for (Item* item : items_)
            item->AddRef();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == EnumIid)
            return GetInterface(this, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Next(ULONG count, Item** out, ULONG* fetched) override
    {
        if (!out)
            return E_POINTER;
        ULONG n = 0;
        // A short batch is delivered and reported: with 3 items and the cursor at 2, a request for
        // 2 gives one item, a fetched count of 1 and S_FALSE.
        while (n < count && position_ < items_.size()) {
            out[n] = items_[position_++];
            out[n]->AddRef();
            ++n;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // The cursor may pass the end, after which Next gives nothing. With 3 items and the cursor
        // at 2, skipping 1 returns S_OK and skipping 2 returns S_FALSE.
        position_ += count;
        return position_ <= items_.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    // The copy starts at the current position, takes its own references and then moves
    // independently.
    HRESULT Clone(EnumInterface** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = new CInterfaceEnumerator(items_, position_);
        (*copy)->AddRef();
        return S_OK;
    }

private:
    ~CInterfaceEnumerator()
    {
        for (Item* item : items_)
            item->Release();
    }
    std::vector<Item*> items_;
    ULONG position_;
    std::atomic<ULONG> refs_ {0};
};
