#pragma once

namespace norix::station {

// The weights of a box handed to the quantity dialog of "Múltiplas Etiquetas".
struct PesosReplicados {
    double bruto = 0;
    double liquido = 0;
    double tara = 0;
};

// The quantity dialog of "Múltiplas Etiquetas": the operator types how many labels of one weighing
// are printed, and the dialog prints them.
class DialogoQuantidadeEtiquetas {
public:
    virtual ~DialogoQuantidadeEtiquetas() = default;
    // Shows the dialog modally; it prints the labels.
    virtual void Mostra(const PesosReplicados& pesos) = 0;
};

}  // namespace norix::station
