#include "engine/storage/page.h"
#include "engine/storage/storage_errors.h"

#include <algorithm>
#include <cstring>

#include "engine/core/exception.h"
#include "engine/storage/page_manager.h"

namespace dvx {
TDVXPage::TDVXPage(TDVXPageManager* owner, int pageSize, int headerSize)
    : owner_(owner), pageSize_(pageSize), headerSize_(headerSize) {
  ownBuffer_ = AllocBuffer(static_cast<size_t>(pageSize));
  buffer_ = ownBuffer_.get();
  bufferSize_ = static_cast<size_t>(pageSize);
}

void TDVXPage::SetDirty() {
  if (owner_) owner_->NoteWrite(*this);
  dirty_ = true;
  checked_ = pcNone;
}

void TDVXPage::BorrowBuffer(uint8_t* buffer) {
  if (!buffer) throw EDVXException(kErrNilPageBuffer, "Invalid page buffer. Buffer is Nil");
  ownBuffer_.reset();
  checked_ = pcNone;
  buffer_ = buffer;
  bufferSize_ = static_cast<size_t>(pageSize_);
  ownsBuffer_ = false;
}

void TDVXPage::AssignBuffer(const uint8_t* buffer, size_t size) {
  if (!buffer) throw EDVXException(kErrNilPageBuffer, "Invalid page buffer. Buffer is Nil");
  if (size < static_cast<size_t>(pageSize_)) throw EDVXException(kErrInvalidPageModification, "Invalid page modification");
  TDVXBufferPtr fresh = AllocBuffer(size);
  std::memcpy(fresh.get(), buffer, size);
  ownBuffer_ = std::move(fresh);
  checked_ = pcNone;
  buffer_ = ownBuffer_.get();
  bufferSize_ = size;
  ownsBuffer_ = true;
}

size_t TDVXPageList::SlotOf(int32_t pageNo) const {
  // Fibonacci hashing spreads the consecutive numbers of a walk.
  return static_cast<size_t>((static_cast<uint32_t>(pageNo) * 0x9E3779B9u)) & (slots_.size() - 1);
}

TDVXPage* TDVXPageList::Find(int32_t pageNo) const {
  if (slots_.empty()) return nullptr;
  for (size_t i = SlotOf(pageNo);; i = (i + 1) & (slots_.size() - 1)) {
    TDVXPage* p = slots_[i];
    if (!p) return nullptr;
    if (p->pageNo_ == pageNo) return p;
  }
}

void TDVXPageList::Grow() {
  std::vector<TDVXPage*> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, nullptr);
  for (TDVXPage* p : old)
    if (p) IndexInsert(p);
}

void TDVXPageList::IndexInsert(TDVXPage* page) {
  size_t i = SlotOf(page->pageNo_);
  while (slots_[i]) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = page;
}

void TDVXPageList::IndexErase(TDVXPage* page) {
  const size_t mask = slots_.size() - 1;
  size_t i = SlotOf(page->pageNo_);
  while (slots_[i] != page) i = (i + 1) & mask;
  // Shift back every later entry of the run whose home slot does not lie
  // after the hole, so no search stops early at it.
  for (size_t j = (i + 1) & mask; slots_[j]; j = (j + 1) & mask) {
    size_t home = SlotOf(slots_[j]->pageNo_);
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = nullptr;
}

void TDVXPageList::LinkAtEnd(TDVXPage* page) {
  page->prev_ = tail_;
  page->next_ = nullptr;
  if (tail_)
    tail_->next_ = page;
  else
    head_ = page;
  tail_ = page;
}

void TDVXPageList::Unlink(TDVXPage* page) {
  if (page->prev_)
    page->prev_->next_ = page->next_;
  else
    head_ = page->next_;
  if (page->next_)
    page->next_->prev_ = page->prev_;
  else
    tail_ = page->prev_;
  page->prev_ = page->next_ = nullptr;
}

void TDVXPageList::Append(std::unique_ptr<TDVXPage> page) {
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  TDVXPage* p = page.release();
  p->list_ = this;
  LinkAtEnd(p);
  IndexInsert(p);
  ++size_;
}

std::unique_ptr<TDVXPage> TDVXPageList::Take(TDVXPage* page) {
  if (!Contains(page)) return nullptr;
  IndexErase(page);
  Unlink(page);
  --size_;
  page->list_ = nullptr;
  return std::unique_ptr<TDVXPage>(page);
}

void TDVXPageList::MoveToEnd(TDVXPage* page) {
  if (!Contains(page) || page == tail_) return;
  Unlink(page);
  LinkAtEnd(page);
}

void TDVXPageList::Clear() {
  for (TDVXPage* p = head_; p;) {
    TDVXPage* next = p->next_;
    delete p;
    p = next;
  }
  head_ = tail_ = nullptr;
  size_ = 0;
  std::fill(slots_.begin(), slots_.end(), nullptr);
}

}  // namespace dvx
