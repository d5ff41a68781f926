// SPDX-License-Identifier: MIT
#include "DDS.h"

int main(int argc, char* argv[]) {
  toolkit::Application application(argc, argv);
  TForm1 form;
  Form1 = &form;
  form.Show();
  return application.Run();
}
