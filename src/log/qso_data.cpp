#include "log/qso_data.h"

QsoData gQso;
void ResetQsoData() { gQso = QsoData{}; }

void SetContactPoints(const std::string& points) { gQso.PointsText = points; }
void SetContactNewField(const std::string& field) { gQso.NewFieldText = field; }
void DropPendingKey() { gQso.PendingKey = 0; }
void CallChangeSeen() { gQso.CallChanged = false; }
