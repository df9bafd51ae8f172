#pragma once
// TDVXPage: one page object lent out by a page manager, and TDVXPageList,
// the ordered lists the manager keeps them in (the clean-page list and each
// session's dirty list).
//
// A page object sits in at most one list at a time, and a page manager
// holds at most one page object per page number. A page in use (UseCount
// above 0) is never discarded, so the pointer a caller holds stays valid
// until its PutPage.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/memory_manager.h"

namespace dvx {

class TDVXPageManager;
class TDVXPageList;

// The layout checks a reader may remember on a page (TDVXPage::CheckedAs).
enum TDVXPageCheck : uint8_t { pcNone = 0, pcItemDirectory = 1 };

class TDVXPage {
 public:
  TDVXPage(TDVXPageManager* owner, int pageSize, int headerSize);
  TDVXPage(const TDVXPage&) = delete;
  TDVXPage& operator=(const TDVXPage&) = delete;

  int32_t PageNo() const { return pageNo_; }
  void SetPageNo(int32_t pageNo) { pageNo_ = pageNo; }
  // The whole page, PageSize bytes (or more after AssignBuffer), and the
  // usable part after the page header, for reading.
  const uint8_t* Buffer() const { return buffer_; }
  const uint8_t* Data() const { return buffer_ + headerSize_; }
  // The only way to change a page: both mark it Dirty first (SetDirty),
  // so its owner can save what it held before the change (a savepoint's
  // image, page_manager.h invariant 5). A pointer taken here is for the
  // change at hand; a later change asks again.
  uint8_t* WritableBuffer() {
    SetDirty();
    return buffer_;
  }
  uint8_t* WritableData() { return WritableBuffer() + headerSize_; }
  int PageSize() const { return pageSize_; }
  int HeaderSize() const { return headerSize_; }
  int DataSize() const { return pageSize_ - headerSize_; }
  size_t BufferSize() const { return bufferSize_; }

  // Callers set Dirty before they change the buffer (WritableBuffer does);
  // the owner hears of it first.
  bool Dirty() const { return dirty_; }
  void SetDirty();
  int UseCount() const { return useCount_; }
  int32_t SessionID() const { return sessionID_; }
  // The StateCounter value at which the buffer was read or last written.
  int32_t Stamp() const { return stamp_; }
  TDVXPageManager* Owner() const { return owner_; }
  // A layout check that passed on a clean page holds until its bytes
  // change, and they change only when the page is read again, restored,
  // or marked Dirty: each of those forgets the check. So a reader checks
  // a cached page once, not at every use. A Dirty page is checked every
  // time, since its writer changes it through the pointer it holds. The
  // check is remembered by kind, so a page checked as one layout is never
  // trusted as another.
  bool CheckedAs(TDVXPageCheck check) const { return !dirty_ && checked_ == check; }
  void SetCheckedAs(TDVXPageCheck check) {
    if (!dirty_) checked_ = check;
  }
  bool OwnsBuffer() const { return ownsBuffer_; }

  // Points the page at a buffer that belongs to its page manager (pages of
  // in-memory storage); the page's own buffer is released.
  void BorrowBuffer(uint8_t* buffer);
  // Gives the page a buffer of `size` bytes holding a copy of `buffer`:
  // a null buffer and a size below the page size are refused.
  void AssignBuffer(const uint8_t* buffer, size_t size);

 private:
  friend class TDVXPageManager;
  friend class TDVXPageList;

  TDVXPageManager* owner_;
  int32_t pageNo_ = -1;
  int pageSize_;
  int headerSize_;
  TDVXBufferPtr ownBuffer_;
  uint8_t* buffer_ = nullptr;
  size_t bufferSize_ = 0;
  bool ownsBuffer_ = true;
  bool dirty_ = false;
  TDVXPageCheck checked_ = pcNone;
  int useCount_ = 0;
  int32_t sessionID_ = 0;
  int32_t stamp_ = 0;
  TDVXPageList* list_ = nullptr;
  TDVXPage* prev_ = nullptr;
  TDVXPage* next_ = nullptr;
};

// Owns its pages; keeps insertion order and finds a page by number.
//
// The order is a list threaded through the pages themselves and the index
// an open-addressing table of page pointers (linear probing, removal by
// shifting back), so appending, taking, finding and moving a page to the
// end allocate nothing; only the table grows, when the list outgrows it.
class TDVXPageList {
 public:
  class Iterator {
   public:
    explicit Iterator(TDVXPage* page) : page_(page) {}
    TDVXPage* operator*() const { return page_; }
    Iterator& operator++() {
      page_ = page_->next_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return page_ != other.page_; }

   private:
    TDVXPage* page_;
  };

  TDVXPageList() = default;
  TDVXPageList(const TDVXPageList&) = delete;
  TDVXPageList& operator=(const TDVXPageList&) = delete;
  ~TDVXPageList() { Clear(); }

  TDVXPage* Find(int32_t pageNo) const;
  bool Contains(const TDVXPage* page) const { return page && page->list_ == this; }
  void Append(std::unique_ptr<TDVXPage> page);
  // Null when the page is not in this list.
  std::unique_ptr<TDVXPage> Take(TDVXPage* page);
  // Moves a page of this list to its end (the most recently used place).
  void MoveToEnd(TDVXPage* page);
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // Oldest first. A loop that takes pages out steps on before it takes.
  TDVXPage* First() const { return head_; }
  static TDVXPage* Next(const TDVXPage* page) { return page->next_; }
  Iterator begin() const { return Iterator(head_); }
  Iterator end() const { return Iterator(nullptr); }
  void Clear();

 private:
  size_t SlotOf(int32_t pageNo) const;
  void Unlink(TDVXPage* page);
  void LinkAtEnd(TDVXPage* page);
  void IndexInsert(TDVXPage* page);
  void IndexErase(TDVXPage* page);
  void Grow();

  TDVXPage* head_ = nullptr;
  TDVXPage* tail_ = nullptr;
  size_t size_ = 0;
  // Capacity a power of two, at most half full.
  std::vector<TDVXPage*> slots_;
};

}  // namespace dvx
