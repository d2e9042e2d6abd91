// Optional numbers of the ISO 5006 visibility analysis: a value and whether
// it was given.  Configurations are assembled from several files, and only
// the values a file names take part in a merge.  Lengths are millimetres
// throughout (the metre-scale class only names the kind of quantity);
// angles are degrees.
#ifndef KORVEL_MISC_ISO5006_ISO5006VALUES_H
#define KORVEL_MISC_ISO5006_ISO5006VALUES_H

class Iso5006DoubleValue {
 public:
  Iso5006DoubleValue() = default;
  explicit Iso5006DoubleValue(double value) : value_(value), set_(true) {}

  void setValue(double value) {
    value_ = value;
    set_ = true;
  }
  double getValue() const { return value_; }
  bool isSet() const { return set_; }

 protected:
  double value_ = 0.0;
  bool set_ = false;
};

// A length of metre scale (circle radius, chord, boundary distance …), held
// in millimetres like every length.
class Iso5006ValueM : public Iso5006DoubleValue {
 public:
  Iso5006ValueM() = default;
  explicit Iso5006ValueM(double value) : Iso5006DoubleValue(value) {}
  double getValueMM() const { return value_; }
};

class Iso5006ValueDeg : public Iso5006DoubleValue {
 public:
  Iso5006ValueDeg() = default;
  explicit Iso5006ValueDeg(double value) : Iso5006DoubleValue(value) {}
  double getValueDeg() const { return value_; }
};

class Iso5006ValueMM : public Iso5006DoubleValue {
 public:
  Iso5006ValueMM() = default;
  explicit Iso5006ValueMM(double value) : Iso5006DoubleValue(value) {}
  Iso5006ValueMM(const Iso5006ValueMM&) = default;
  Iso5006ValueMM& operator=(const Iso5006ValueMM&) = default;
  virtual ~Iso5006ValueMM() = default;

  virtual void setValueMM(double value) { setValue(value); }
  double getValueMM() const { return value_; }
};

// A millimetre value that may stand for a quantity known only at run time
// (the width of the vehicle under analysis).
class Iso5006ValueMMSpec : public Iso5006ValueMM {
 public:
  enum SpecialValue { SV_NONE = 0, SV_VEHICLE_WIDTH = 1 };

  Iso5006ValueMMSpec() = default;
  Iso5006ValueMMSpec(double value, SpecialValue special)
      : Iso5006ValueMM(value), special_(special) {}
  Iso5006ValueMMSpec(const Iso5006ValueMMSpec&) = default;
  Iso5006ValueMMSpec& operator=(const Iso5006ValueMMSpec&) = default;
  ~Iso5006ValueMMSpec() override = default;

  // An ordinary number: the special meaning is dropped.
  void setValueMM(double value) override {
    Iso5006ValueMM::setValueMM(value);
    special_ = SV_NONE;
  }
  SpecialValue special() const { return special_; }
  bool isSpecial() const { return special_ != SV_NONE; }

 private:
  SpecialValue special_ = SV_NONE;
};

#endif  // KORVEL_MISC_ISO5006_ISO5006VALUES_H
