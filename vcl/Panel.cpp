/*
 * Construction only hands the owner to TComponent; destruction is default.
 */
#include "vcl/Panel.h"

namespace vcl {

TPanel::TPanel(TComponent* owner) : TComponent(owner) {}

TPanel::~TPanel() = default;

}  // namespace vcl
