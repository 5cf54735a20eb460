#pragma once
// The name field of the congratulations page: a one-line text box that completes the typed text with the
// first known player's name that begins with it. The completion is drawn after the typed text, in another
// colour, and is part of the field's value.
#include <string>
#include <vector>

#include "launcher/PlayerFiles.h"
#include "tessel/Tessel.h"

class CTextBox2 : public Tessel::CTextBox {
  public:
    CTextBox2() = default;
    ~CTextBox2() override = default;

    void OnChar(char character) override;
    void OnKeyDown(int key) override;
    void OnPaint() override;

    void SetUsers(const std::vector<UserEntry>& users) { mUsers = users; }
    void SetCompletionFont(HFONT font) { mhCompletionFont = font; }
    void SetIndex(int index) { miIndex = index; }
    int GetIndex() const { return miIndex; }
    void ClearCompletion();
    const std::wstring& GetCompletion() const { return mCompletion; }
    // The typed text followed by the completion.
    std::wstring GetValue() const;

  private:
    void SearchCompletion();

    std::vector<UserEntry> mUsers;
    std::wstring mCompletion;
    HFONT mhCompletionFont = nullptr;
    bool mbAlternate = false;
    int miIndex = -1;
};
