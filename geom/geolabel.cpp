#include "geom/geolabel.h"

#include "base/str.h"
#include "geom/geom_manager.h"

int SetLabel(unsigned long identifier, tGeoLabel label) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  gm->SetLabelText(identifier, label.text != nullptr ? label.text : "");
  gm->SetLabelPosition(identifier,
                       SPAposition(label.position[0], label.position[1], label.position[2]));
  gm->SetLabelVisibility(identifier, label.visibility);
  gm->SetLabelFontSize(identifier, label.fontSize);
  gm->Lose();
  return 0;
}

tGeoLabel GetLabel(unsigned long identifier) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  tGeoLabel label{};
  label.text = StrNewF2(gm->GetLabelText(identifier).c_str(), "geolabel", __LINE__);
  const SPAposition p = gm->GetLabelPosition(identifier);
  label.position[0] = p.x();
  label.position[1] = p.y();
  label.position[2] = p.z();
  label.visibility = gm->GetLabelVisibility(identifier);
  label.fontSize = gm->GetLabelFontSize(identifier);
  gm->Lose();
  return label;
}

void RemoveLabel(unsigned long identifier) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  gm->RemoveLabel(identifier);
  gm->Lose();
}
