// SPDX-License-Identifier: MIT
#include "DDS.h"

#include <string>

#include "table_files.h"

namespace {

std::string tr(const char* text) { return toolkit::Translate("TForm1", text); }

}  // namespace

TForm1* Form1 = nullptr;

TForm1::TForm1() : Form(tr("Vorbek Calculator"), 795, 315, 202, 89) {
  DDS_CLOCK = new toolkit::LabeledEdit(tr("DDS Clock [MHz]:"), *this);
  bCalculate = new toolkit::Button(tr("Calculate"), *this);
  bClose = new toolkit::Button(tr("Close"), *this);
  IFrequency = new toolkit::LabeledEdit(tr("IF [MHz]:"), *this);

  // The designed 8-point face where there is one; elsewhere a face in which
  // each label keeps to its own 89-pixel column. Before the controls are
  // placed, as the labels size themselves to their text in it.
  SetFont("MS Sans Serif", 8, {tr("DDS Clock [MHz]:"), tr("IF [MHz]:")}, 89);

  DDS_CLOCK->SetBounds(8, 24, 89, 21);
  bCalculate->SetBounds(8, 56, 89, 25);
  bClose->SetBounds(104, 56, 89, 25);
  IFrequency->SetBounds(104, 24, 89, 21);

  SetTabOrder({DDS_CLOCK, bCalculate, bClose, IFrequency});
  DDS_CLOCK->SetFocus();

  bCalculate->OnClick([this] { bCalculateClick(); });
  bClose->OnClick([this] { bCloseClick(); });
  FormCreate();
}

void TForm1::FormCreate() {
  DDS_CLOCK->SetText("50");
  IFrequency->SetText("10.7");
}

void TForm1::bCalculateClick() {
  dds::GenerateTables(DDS_CLOCK->Text(), IFrequency->Text());
  toolkit::ShowMessage(dds::kCompletionMessage);
}

void TForm1::bCloseClick() { Close(); }
