// The names that kelvane.exe prints beside an HRESULT: a table of the codes
// the clients meet, as they must read, and the forms for codes without one.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>

#include "cli/HresultNames.h"

namespace {

std::wstring Described(HRESULT hr) {
  WideText text;
  DescribeHresult(hr, &text);
  return text.Get();
}

struct NameCase {
  unsigned long hr;
  const wchar_t* text;
};

const NameCase kCases[] = {
    {0x00000000UL, L"0x00000000 S_OK"},
    {0x80040152UL, L"0x80040152 REGDB_E_KEYMISSING"},
    {0x80040154UL, L"0x80040154 REGDB_E_CLASSNOTREG"},
    {0x800700A1UL, L"0x800700A1 HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)"},
    {0x800706BAUL, L"0x800706BA HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)"},
    {0x800706BEUL, L"0x800706BE HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)"},
    {0x800706BFUL, L"0x800706BF HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE)"},
    {0x80010108UL, L"0x80010108 RPC_E_DISCONNECTED"},
    {0x80010007UL, L"0x80010007 RPC_E_SERVER_DIED"},
    {0x80010012UL, L"0x80010012 RPC_E_SERVER_DIED_DNE"},
    {0x80080005UL, L"0x80080005 CO_E_SERVER_EXEC_FAILURE"},
    {0x8007007BUL, L"0x8007007B HRESULT_FROM_WIN32(ERROR_INVALID_NAME)"},
    {0x8007139FUL, L"0x8007139F HRESULT_FROM_WIN32(5023)"},  // a Win32 code without a name here
    {0x8004D000UL, L"0x8004D000 (no name)"},
};

TEST(HresultNames, EachCodeReadsAsItsName) {
  for (const NameCase& c : kCases) {
    EXPECT_EQ(c.text, Described(static_cast<HRESULT>(c.hr))) << std::hex << c.hr;
  }
}

// The codes that say the serving process ended, and codes that look alike
// but do not (a refusal, a missing interface, a busy server).
TEST(HresultNames, OnlyTheRunTimesWordsOfAnEndedServerSayItIsGone) {
  const struct {
    unsigned long hr;
    bool gone;
  } cases[] = {
      {0x80010108UL, true},  {0x80010007UL, true},  {0x80010012UL, true},  {0x800706BAUL, true},
      {0x800706BEUL, true},  {0x800706BFUL, true},  {0x80004002UL, false}, {0x80080005UL, false},
      {0x8001010AUL, false}, {0x80070005UL, false}, {0x00000000UL, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.gone, MeansServerGone(static_cast<HRESULT>(c.hr))) << std::hex << c.hr;
  }
}

}  // namespace
